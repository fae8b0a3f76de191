/*
 * Builds the tagged objects that stand around the board: sound, icons, budget readout, bar sets,
 * play menu, data manager, and the main camera with its run display. Each builder instantiates a
 * one-off Template whose callback adds and wires the components, and most pass the new behaviour
 * out through a captured pointer. The bar sets must be built before the play menu, which takes
 * their references, and the piece templates before the data manager, which keeps five module kinds
 * and the combiner.
 */
#include "scene/standing_objects.hpp"

#include <string>

#include "board/board_names.hpp"
#include "editing/edit_history.hpp"
#include "editing/keyboard.hpp"
#include "goals/bar.hpp"
#include "goals/icons.hpp"
#include "goals/level_units.hpp"
#include "goals/play_menu.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "platform/game_config.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/sound_player.hpp"
#include "platform/world.hpp"
#include "presentation/clips.hpp"
#include "presentation/sound_manager.hpp"
#include "scene/game_band.hpp"
#include "scene/palette.hpp"

namespace hm {
namespace {

// Height shared by the run display's labels, in the camera object's local frame.
constexpr float kHudBottom = 1.45f;

// Creates the text as a child of parent, so the position is relative to that parent and hiding the
// parent's object hides the label with it.
GameObject& label(Scene& scene, GameObject& parent, const std::string& name, Vec2 at, float height,
                  const std::string& text, TextLabel::Align align = TextLabel::Align::Center) {
    GameObject& o = scene.createChild(parent, name);
    o.setLocalPosition(toVec3(at));
    auto& t = o.add<TextLabel>();
    t.text = text;
    t.height = height;
    t.color = palette::kText;
    t.align = align;
    return o;
}

}  // namespace

SoundManager& buildSoundManager(Scene& scene, const std::filesystem::path& soundsDir) {
    // Filled in by the callback, which must have run by the time instantiate returns, because the
    // pointer is dereferenced right after. The other builders that return a behaviour rely on the
    // same order.
    SoundManager* sound = nullptr;
    scene.instantiate(Template{"SoundManager", [&sound, &soundsDir](GameObject& o) {
                                   o.setTag(board::kTagSoundManager);
                                   // The players are added before the SoundManager, so they are
                                   // already on the object when it is attached. Only the last one
                                   // in the list is set to loop.
                                   for (int i = 0; i < 7; ++i) o.add<SoundPlayer>();
                                   o.getAll<SoundPlayer>().back()->setLoop(true);  // the music
                                   sound = &o.add<SoundManager>();
                                   // Clips are loaded from disk only when the world has audio;
                                   // without it the SoundManager still exists, but gets no clips
                                   // here.
                                   if (o.scene().world().audio())
                                       ClipLibrary::load(soundsDir).assignTo(*sound);
                               }});
    return *sound;
}

Icons& buildIcons(Scene& scene) {
    Icons* icons = nullptr;
    scene.instantiate(Template{"Icons", [&icons](GameObject& o) {
                                   o.setTag(board::kTagLevelIcons);
                                   icons = &o.add<Icons>();
                               }});
    return *icons;
}

LevelUnits& buildLevelUnits(Scene& scene) {
    LevelUnits* units = nullptr;
    scene.instantiate(Template{
        "LevelUnits", [&units](GameObject& o) {
            o.setTag(board::kTagLevelUnits);
            // The caption sits 0.45 above kHudTop and takes the edge colour in place of the label
            // default, which sets it apart from the figure.
            GameObject& caption =
                label(o.scene(), o, "caption", {kBudgetX, kHudTop + 0.45f}, 0.3f, "BUDGET");
            caption.get<TextLabel>()->color = palette::kEdge;
            GameObject& t = label(o.scene(), o, "unitsText", {kBudgetX, kBudgetFigureY},
                                  kBudgetFigureHeight, "0");
            auto& lu = o.add<LevelUnits>();
            // LevelUnits keeps a reference to the figure's label, not to the caption, whose text
            // stays fixed here.
            lu.unitsText = t.ref();
            units = &lu;
        }});
    return *units;
}

// Builds three alternative sets holding one, two and three bars. Entry n - 1 of the result is the
// set with n bars.
std::array<ObjectRef, 3> buildBarSets(Scene& scene) {
    std::array<ObjectRef, 3> barSets{};
    for (int n = 1; n <= 3; ++n) {
        GameObject& set = scene.instantiate(Template{
            "Bar" + std::to_string(n), [n](GameObject& o) {
                // All three sets carry the same tag, so the tag alone does not tell them apart;
                // their names, Bar1 to Bar3, do.
                o.setTag(board::kTagBar);
                auto& bar = o.add<Bar>();
                // Stores the picture names meter0 to meter6, seven in all, and each bar below
                // starts on b[0], which is meter0.
                for (int i = 0; i <= 6; ++i)
                    bar.b[static_cast<std::size_t>(i)] = "meter" + std::to_string(i);
                // Lets the loop reach the three named fields by index. There are three slots, so n
                // must not exceed 3; slots from n upwards keep their default reference.
                ObjectRef* slots[3] = {&bar.Bar1, &bar.Bar2, &bar.Bar3};
                for (int i = 0; i < n; ++i) {
                    // Spaces the bars 2.6 apart, centred on x = 5. One bar sits at 5.0, two at 3.7
                    // and 6.3, three at 2.4, 5.0 and 7.6. With a width of 2.2, neighbours keep a
                    // gap of 0.4.
                    const float x = 6.0f + (static_cast<float>(i) - (n - 1) * 0.5f) * 2.6f - 1.0f;
                    GameObject& b = o.scene().createChild(o, "Bar" + std::to_string(i + 1));
                    b.setLocalPosition({x, kHudTop, 0});
                    auto& sr = b.add<SpriteRenderer>();
                    sr.sprite = bar.b[0];
                    sr.size = {2.2f, kBarMeterHeight};
                    sr.color = palette::kBarFull;
                    sr.layer = "UI";
                    GameObject& name = o.scene().createChild(b, "name");
                    name.setLocalPosition({0, 0.45f, 0});
                    auto& t = name.add<TextLabel>();
                    // The markup colours the letter C grey and the number after it white,
                    // numbering the bars from 1 while i counts from 0.
                    t.text = "<color=#BBBCBEFF>C<color=#ffffff>" + std::to_string(i + 1);
                    t.height = 0.3f;
                    t.color = palette::kText;
                    *slots[i] = b.ref();
                }
                // Each set starts hidden, after its children are built; the reference taken below
                // is what lets the play menu reach it.
                o.setActive(false);
            }});
        barSets[static_cast<std::size_t>(n - 1)] = set.ref();
    }
    return barSets;
}

PlayMenu& buildPlayMenu(Scene& scene, const std::array<ObjectRef, 3>& barSets) {
    PlayMenu* menu = nullptr;
    scene.instantiate(Template{"PlayMenu", [&menu, barSets](GameObject& o) {
                                   o.setTag(board::kTagPlayMenu);
                                   auto& pm = o.add<PlayMenu>();
                                   // The index is one less than the number of bars, so Bar1 gets
                                   // the one-bar set and Bar3 the three-bar set.
                                   pm.Bar1 = barSets[0];
                                   pm.Bar2 = barSets[1];
                                   pm.Bar3 = barSets[2];
                                   menu = &pm;
                               }});
    return *menu;
}

DataManager& buildDataManager(Scene& scene, const std::filesystem::path& dataDir,
                              std::shared_ptr<const PieceTemplates> pieces) {
    DataManager* data = nullptr;
    scene.instantiate(Template{
        "DataManager", [&data, &dataDir, pieces](GameObject& o) {
            o.setTag(board::kTagDataManager);
            auto& dm = o.add<DataManager>();
            // Read from settings.json in dataDir while the object is being built, so the file has
            // to be present and readable at this point.
            dm.integrityKey = loadGameConfig(dataDir / "settings.json").value().integrityKey();
            // These are the same template references that pieces holds, not fresh copies, so
            // pieces must not be null.
            dm.PushPull = pieces->pushPull;
            dm.Mover = pieces->mover;
            dm.Rotator = pieces->rotator;
            dm.Spinner = pieces->spinner;
            dm.Switcher = pieces->switcher;
            dm.Combiner = pieces->combiner;
            data = &dm;
        }});
    return *data;
}

Logic& buildMainCamera(Scene& scene) {
    Logic* logic = nullptr;
    scene.instantiate(Template{
        board::kMainCameraName, [&logic](GameObject& o) {
            o.setTag(board::kTagMainCamera);
            // The labels hang under one RunHud child, so they follow the camera object and can be
            // moved or hidden as a group.
            GameObject& hud = o.scene().createChild(o, "RunHud");
            GameObject& stepLabel =
                label(o.scene(), hud, "StepLabel", {1.5f, kHudBottom}, 0.6f, "");
            GameObject& phase1 =
                label(o.scene(), hud, "Phase1", {3.2f, kHudBottom}, 0.4f, "PHASE 1");
            // Shares its position with Phase1, as the three mode labels share theirs, so only one
            // label of each group should be active at a time.
            GameObject& phase2 =
                label(o.scene(), hud, "Phase2", {3.2f, kHudBottom}, 0.4f, "PHASE 2");
            GameObject& mode1 =
                label(o.scene(), hud, "Mode1", {5.6f, kHudBottom}, 0.4f, "BOTH PHASES");
            GameObject& mode2 =
                label(o.scene(), hud, "Mode2", {5.6f, kHudBottom}, 0.4f, "PHASE 1 ONLY");
            GameObject& mode3 =
                label(o.scene(), hud, "Mode3", {5.6f, kHudBottom}, 0.4f, "PHASE 2 ONLY");
            // Leaves PHASE 1 and BOTH PHASES as the words shown at the start.
            for (GameObject* g : {&phase2, &mode2, &mode3}) g->setActive(false);
            auto& l = o.add<Logic>();
            // Logic receives references to the labels built above, so they have to exist before
            // this wiring.
            l.orderDigits = stepLabel.ref();
            l.p1 = phase1.ref();
            l.p2 = phase2.ref();
            l.mode1 = mode1.ref();
            l.mode2 = mode2.ref();
            l.mode3 = mode3.ref();
            logic = &l;
            // Undo and keys stay on during a run: Space and Esc work then too.
            o.add<EditHistory>();
            // The message label starts empty at height 0.9, which is 0.55 below the other run
            // labels.
            o.add<Keyboard>().messageLabel =
                label(o.scene(), hud, "ShareMessage", {6.0f, kHudBottom - 0.55f}, 0.3f, "").ref();
        }});
    return *logic;
}

}  // namespace hm
