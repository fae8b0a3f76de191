#include "scene/game_session.hpp"

#include "board/board_names.hpp"
#include "goals/bar.hpp"
#include "goals/icons.hpp"
#include "goals/level_units.hpp"
#include "goals/play_menu.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "platform/render_components.hpp"
#include "platform/sound_player.hpp"
#include "presentation/clips.hpp"
#include "presentation/sound_manager.hpp"
#include "platform/game_config.hpp"
#include "scene/level_resources.hpp"
#include "scene/level_template.hpp"
#include "scene/palette.hpp"

namespace hm {
namespace {

constexpr float kBoardCentreY = 10.6f;
constexpr float kHudTop = 19.55f;
constexpr float kHudBottom = 1.45f;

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

GameSession::GameSession(std::filesystem::path dataDir, SettingsStore* store, AudioDevice* audio)
    : dataDir_(dataDir.empty() ? findDataDir() : std::move(dataDir)),
      world_(std::make_unique<World>()),
      headless_(std::make_unique<HeadlessHost>(*world_)),
      host_(headless_.get()),
      pieces_(PieceTemplates::make()),
      resources_(std::make_unique<LevelResources>(dataDir_, pieces_)) {
    world_->setSettings(store);
    world_->setAudio(audio);
    world_->setResources(resources_.get());
    PhysicsWorld& physics = world_->physics();
    // Only bodies meet: cells, side markers, palette icons and buttons are found by queries but
    // raise no contacts, which keeps overlap tracking to the pieces that can collide.
    for (int quiet : {board::kPaletteLayer, board::kGridCellLayer, board::kUsedGridLayer,
                      board::kControlsLayer, board::kMarkerLayer})
        for (int other = 0; other < 32; ++other) physics.setLayerCollision(quiet, other, false);
    world_->camera().position = {6.0f, kBoardCentreY, -10.0f};
    world_->camera().halfHeight = 10.0f;
    buildStandingObjects();
}

GameSession::~GameSession() = default;

void GameSession::buildStandingObjects() {
    Scene& sc = scene();
    auto pieces = pieces_;

    sc.instantiate(Template{"SoundManager", [this](GameObject& o) {
        o.setTag(board::kTagSoundManager);
        for (int i = 0; i < 7; ++i) o.add<SoundPlayer>();
        o.getAll<SoundPlayer>().back()->setLoop(true);  // the music player
        auto& sm = o.add<SoundManager>();
        // Clips are made only where they can be heard: a headless session (the command line,
        // most tests) has no device and starts as fast as it did before there was sound.
        if (world_->audio()) ClipLibrary::load(dataDir_ / "sounds").assignTo(sm);
        sound_ = &sm;
    }});

    sc.instantiate(Template{"Icons", [](GameObject& o) {
        o.setTag(board::kTagLevelIcons);
        o.add<Icons>();
    }});

    sc.instantiate(Template{"LevelUnits", [this](GameObject& o) {
        o.setTag(board::kTagLevelUnits);
        GameObject& caption = label(o.scene(), o, "caption", {10.2f, kHudTop + 0.45f}, 0.3f, "BUDGET");
        caption.get<TextLabel>()->color = palette::kEdge;
        GameObject& t = label(o.scene(), o, "unitsText", {10.2f, kHudTop - 0.2f}, 0.7f, "0");
        auto& lu = o.add<LevelUnits>();
        lu.unitsText = t.ref();
        units_ = &lu;
    }});

    // Three bar sets, for levels with one, two and three collectors; the play panel shows one.
    std::array<ObjectRef, 3> barSets{};
    for (int n = 1; n <= 3; ++n) {
        GameObject& set = sc.instantiate(Template{"Bar" + std::to_string(n), [n](GameObject& o) {
            o.setTag(board::kTagBar);
            auto& bar = o.add<Bar>();
            for (int i = 0; i <= 6; ++i) bar.b[static_cast<std::size_t>(i)] = "meter" + std::to_string(i);
            ObjectRef* slots[3] = {&bar.Bar1, &bar.Bar2, &bar.Bar3};
            for (int i = 0; i < n; ++i) {
                const float x = 6.0f + (static_cast<float>(i) - (n - 1) * 0.5f) * 2.6f - 1.0f;
                GameObject& b = o.scene().createChild(o, "Bar" + std::to_string(i + 1));
                b.setLocalPosition({x, kHudTop, 0});
                auto& sr = b.add<SpriteRenderer>();
                sr.sprite = bar.b[0];
                sr.size = {2.2f, 0.34f};
                sr.color = palette::kBarFull;
                sr.layer = "UI";
                GameObject& name = o.scene().createChild(b, "name");
                name.setLocalPosition({0, 0.45f, 0});
                auto& t = name.add<TextLabel>();
                t.text = "<color=#BBBCBEFF>C<color=#ffffff>" + std::to_string(i + 1);
                t.height = 0.3f;
                t.color = palette::kText;
                *slots[i] = b.ref();
            }
            o.setActive(false);
        }});
        barSets[static_cast<std::size_t>(n - 1)] = set.ref();
    }

    sc.instantiate(Template{"PlayMenu", [barSets](GameObject& o) {
        o.setTag(board::kTagPlayMenu);
        auto& pm = o.add<PlayMenu>();
        pm.Bar1 = barSets[0];
        pm.Bar2 = barSets[1];
        pm.Bar3 = barSets[2];
    }});

    sc.instantiate(Template{"DataManager", [this, pieces](GameObject& o) {
        o.setTag(board::kTagDataManager);
        auto& dm = o.add<DataManager>();
        dm.integrityKey = loadGameConfig(dataDir_ / "settings.json").integrityKey();
        dm.PushPull = pieces->pushPull;
        dm.Mover = pieces->mover;
        dm.Rotator = pieces->rotator;
        dm.Spinner = pieces->spinner;
        dm.Switcher = pieces->switcher;
        dm.Combiner = pieces->combiner;
        data_ = &dm;
    }});

    sc.instantiate(Template{board::kMainCameraName, [this](GameObject& o) {
        o.setTag(board::kTagMainCamera);
        GameObject& hud = o.scene().createChild(o, "RunHud");
        GameObject& stepLabel = label(o.scene(), hud, "StepLabel", {1.5f, kHudBottom}, 0.6f, "");
        GameObject& phase1 = label(o.scene(), hud, "Phase1", {3.2f, kHudBottom}, 0.4f, "PHASE 1");
        GameObject& phase2 = label(o.scene(), hud, "Phase2", {3.2f, kHudBottom}, 0.4f, "PHASE 2");
        GameObject& mode1 = label(o.scene(), hud, "Mode1", {5.6f, kHudBottom}, 0.4f, "BOTH PHASES");
        GameObject& mode2 = label(o.scene(), hud, "Mode2", {5.6f, kHudBottom}, 0.4f, "PHASE 1 ONLY");
        GameObject& mode3 = label(o.scene(), hud, "Mode3", {5.6f, kHudBottom}, 0.4f, "PHASE 2 ONLY");
        for (GameObject* g : {&phase2, &mode2, &mode3}) g->setActive(false);
        auto& logic = o.add<Logic>();
        logic.orderDigits = stepLabel.ref();
        logic.p1 = phase1.ref();
        logic.p2 = phase2.ref();
        logic.mode1 = mode1.ref();
        logic.mode2 = mode2.ref();
        logic.mode3 = mode3.ref();
        logic_ = &logic;
    }});
}

GameObject* GameSession::levelRoot() const { return world_->scene().get(levelRoot_); }

void GameSession::removeBoard() {
    GameObject* old = levelRoot();
    if (!old) return;
    data_->DeleteAll();
    for (auto* b : scene().findAllWithTag(board::kTagUnitB)) scene().destroy(*b);
    for (auto* b : scene().findAllWithTag(board::kTagUnitA)) scene().destroy(*b);
    old->setTag(board::kTagTrash);
    scene().destroy(*old);
    step();  // the old board goes before the new one is looked up by position
}

bool GameSession::openLevel(int level, std::string* error) {
    removeBoard();
    data_->LoadLevel(level);
    if (!data_->loadError.empty()) {
        if (error) *error = data_->loadError;
        return false;
    }
    GameObject* root = scene().findWithTag(board::kTagLevel);
    levelRoot_ = root ? root->ref() : ObjectRef{};
    level_ = resources_->lastLoaded();
    return true;
}

void GameSession::provideLevel(const LevelDescription& level) { resources_->override(level); }

void GameSession::openLevel(const LevelDescription& level, const std::string& arrangement) {
    provideLevel(level);
    std::string error;
    if (!openLevel(level.level, &error)) throw LevelFileError(error);
    data_->DeleteAll();
    data_->strA = arrangement;
    data_->strToLoad = arrangement;
    data_->currentVersion = 1;
    data_->OpenVersion();
}

void GameSession::send(const char* message) { scene().send(logic_->gameObject(), message); }

}  // namespace hm
