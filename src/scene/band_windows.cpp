/*
 * Puts together the results panel shown after a solve and the help tip windows, out of the band
 * kit's nodes, sprites, labels and controls. The two are made at different times:
 * buildResultsPanel() instantiates its panel at once, hidden, and returns a reference to it, while
 * addHelpTips() only stores templates in the Cam, whose contents are built when one is
 * instantiated. Draw orders are counted up from kCardOrder, so whatever stands on a card must be
 * given or lifted to an order above it.
 */
#include "scene/band_windows.hpp"

#include <memory>
#include <string>
#include <vector>

#include "goals/lev_units_anim.hpp"
#include "goals/par_label.hpp"
#include "goals/total_score.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/run_gif_control.hpp"
#include "scene/band_kit.hpp"
#include "scene/palette.hpp"

namespace hm {

using namespace band;

namespace {

// Made on the first call and then shared, which works because animators get it as const. The
// transitions name states by position: Anim1 at 1 goes from Idle (0) to Count (1), and Anim1 at 0
// goes back. Within a beat of 0.4 s the two events come at 0.15 and 0.3.
std::shared_ptr<const AnimController> countingController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        ctl->states.push_back({"Idle", 0, false, {}, {}});
        // One beat: the budget label counts down, then the score label counts up.
        ctl->states.push_back(
            {"Count", 0.4f, true, {}, {{0.15f, "CalculateUnits"}, {0.3f, "CalculateTotalUnits"}}});
        ctl->transitions = {{0, 1, "Anim1", 1}, {1, 0, "Anim1", 0}};
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

std::shared_ptr<const AnimController> moduleCountController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        ctl->states.push_back({"Idle", 0, false, {}, {}});
        ctl->states.push_back({"Count",
                               0.3f,
                               false,
                               {{0, {}, 1.25f, 1}, {0.3f, {}, 1, 1}},
                               {{0.05f, "Calculate"}, {0.3f, "StopAnim"}}});
        ctl->transitions = {{0, 1, "Anim", 1}, {1, 0, "Anim", 0}};
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

// A window of the windows band: a card with a title, a few lines and the close control.
// A cargo block in the tips' pictures.
constexpr Color kBlockFace{214, 220, 228, 255};

// One shape of a tip's small picture, drawn by the game in the card's frame.
struct Stroke {
    // Kept as a bare pointer and used when the window is built, long after the list was written,
    // so it must point to a string literal or to something else that lives as long as the
    // template.
    const char* shape;
    Color color;
    Vec2 size;
    Vec2 at;
    float rot = 0;
};

// Makes the template of one tip; no object exists until it is instantiated. The builder captures
// title, lines and picture by value because the arguments are gone by the time it runs. It changes
// none of them, so the same template can build the window again.
TemplateRef tipWindow(const std::string& title, Color accent, std::vector<std::string> lines,
                      std::vector<Stroke> picture = {}) {
    return std::make_shared<Template>(Template{
        title, [title, accent, lines, picture](GameObject& o) {
            o.setTag(kTagTip);
            // Half of the card's 10.4 by 9.6 below; a change to the card's size has to be made
            // here too, or the scaling works with the wrong extent.
            o.add<UiScaled>().halfExtent = {5.2f, 4.8f};
            GameObject& card = node(o, "card");
            sprite(card, "card", kCard, {10.4f, 9.6f}, kCardOrder);
            GameObject& band = node(o, "accent", {0, 4.6f});
            sprite(band, "rect", accent, {10.4f - 0.9f, 0.12f}, kCardOrder + 1);
            text(o, "title", {0, 3.75f}, 0.7f, title, palette::kText, kCardOrder + 2);
            GameObject& art = node(o, "picture", {0, 1.45f});
            // Each stroke draws one order above the one before it, from 22 upward, so the list
            // runs back to front: a module's mark must come after its hexagon.
            int order = kCardOrder + 2;
            for (const Stroke& st : picture) {
                GameObject& part = node(art, st.shape, st.at, st.rot);
                sprite(part, st.shape, st.color, st.size, order++);
            }
            // Without a picture the text moves up into its place. With one, lines stand 0.62 apart
            // from 0.1 down, so five of them reach -2.38. A sixth would stand at -3.0, right
            // against the close control, whose top edge is at -3.125.
            float y = picture.empty() ? 2.0f : 0.1f;
            for (const std::string& line : lines) {
                text(o, "line", {0, y}, 0.36f, line, palette::kText, kCardOrder + 2);
                y -= 0.62f;
            }
            GameObject& close = control(o, "CloseTip", {0, -3.65f}, {3.0f, 1.05f}, "roundedRect");
            text(close, "label", {0, 0}, 0.38f, "GOT IT", kAccent, kCardOrder + 3);
            // control() gives its parts the orders of the game band, 10 to 14, which lie behind
            // the card at 20. They are set outright here: 22 for the plate and 23 for the sprites
            // of its children. The label was given 23 when it was made.
            for (auto* sr : close.getAll<SpriteRenderer>()) sr->order = kCardOrder + 2;
            for (GameObject* c : close.children())
                for (auto* sr : c->getAll<SpriteRenderer>()) sr->order = kCardOrder + 3;
        }});
}

// Lifts a control and its parts above the results card.
void aboveCard(GameObject& c) {
    // Adds 20 to the control's own sprites and to the sprites and labels of its direct children,
    // so a plate goes from 10 to 30 and a label from 13 to 33. It goes no deeper than that, and
    // parts added later stay behind the card.
    for (auto* sr : c.getAll<SpriteRenderer>()) sr->order += kCardOrder;
    for (GameObject* part : c.children()) {
        for (auto* sr : part->getAll<SpriteRenderer>()) sr->order += kCardOrder;
        for (auto* t : part->getAll<TextLabel>()) t->order += kCardOrder;
    }
}

// The control that saves the solved run as a GIF, in the card's top right corner, and the line
// at the card's foot that says where the file went.
void addRunGifControl(GameObject& panel) {
    // The control has to hang below the panel and bear this name: RunGifControl checks the name of
    // the area tapped, then walks up its parents until it meets its own object. Its right edge,
    // 3.95 + 1.15 = 5.1, stays inside the card's 5.4.
    GameObject& save =
        control(panel, RunGifControl::kControlName, {3.95f, 1.75f}, {2.3f, 0.72f}, "roundedRect");
    text(save, "label", {0, 0}, 0.3f, "SAVE GIF", palette::kText);
    // Comes after the label is added, so that the label is lifted together with the plate.
    aboveCard(save);
    // Starts empty and is filled by RunGifControl. The line has a narrow strip to itself: the BACK
    // and OK plates end at -2.2 and the card at -2.6.
    GameObject& status = text(panel, "gifStatus", {0, -2.36f}, 0.26f, "", kDim, kCardOrder + 2);
    panel.add<RunGifControl>().status = status.ref();
}

}  // namespace

// Builds the panel straight into the scene around (6, 4.5), the middle of the band's width. The
// card, 10.8 wide, then covers x from 0.6 to 11.4, inside the band the camera keeps in view. The
// caller gets a reference to an inactive object and has to activate it to show it.
ObjectRef buildResultsPanel(Scene& scene) {
    GameObject& panel = scene.instantiate(
        Template{
            "LevelUnitsAnim",
            [](GameObject& o) {
                GameObject& card = node(o, "card");
                sprite(card, "card", kCard, {10.8f, 5.2f}, kCardOrder);
                GameObject& rim = node(o, "rim", {0, 2.45f});
                sprite(rim, "rect", kAccent, {10.8f - 0.6f, 0.1f}, kCardOrder + 1);
                text(o, "title", {0, 1.75f}, 0.62f, "SOLVED", kAccent, kCardOrder + 2);
                text(o, "leftCaption", {-2.7f, 0.95f}, 0.26f, "MODULES LEFT", kDim, kCardOrder + 2);
                GameObject& units =
                    text(o, "unitsText", {-2.7f, 0.25f}, 0.9f, "0", palette::kText, kCardOrder + 2);
                text(o, "scoreCaption", {2.7f, 0.95f}, 0.26f, "SCORE", kDim, kCardOrder + 2);
                GameObject& total = text(o, "TotalunitsText", {2.7f, 0.25f}, 0.9f, "",
                                         palette::kText, kCardOrder + 2);
                // This row is an object of its own with its own Animator, so its pop moves the
                // caption and number together and leaves the rest of the panel still.
                GameObject& used = node(o, "modulesUsed", {0, -0.55f});
                // The caption ends at -0.2 and the number starts at 0.1, each aligned towards the
                // gap, so a number with more digits grows to the right without touching the
                // caption.
                text(used, "caption", {-0.2f, 0}, 0.26f, "MODULES ON THE BOARD", kDim,
                     kCardOrder + 2, TextLabel::Align::Right);
                GameObject& count = text(used, "modulesTotal", {0.1f, 0}, 0.32f, "-",
                                         palette::kText, kCardOrder + 2, TextLabel::Align::Left);
                auto& countAnim = used.add<Animator>();
                countAnim.controller = moduleCountController();
                used.add<TotalScore>().modulesTotal = count.ref();
                // Under the score: the fewest modules known to solve the level.
                text(o, "parText", {2.7f, -0.55f}, 0.32f, "", kDim, kCardOrder + 2).add<ParLabel>();

                GameObject& back =
                    control(o, "Back_icon", {-2.7f, -1.65f}, {3.4f, 1.1f}, "roundedRect");
                icon(back, "arrow", palette::kText, {0.36f, 0.44f}, {-0.8f, 0}, 90);
                text(back, "label", {0.25f, 0}, 0.36f, "BACK", palette::kText);
                GameObject& ok = control(o, "OK", {2.7f, -1.65f}, {3.4f, 1.1f}, "roundedRect",
                                         Color{64, 92, 40, 255});
                icon(ok, "tick", kAccent, {0.44f, 0.36f}, {-0.6f, 0});
                text(ok, "label", {0.25f, 0}, 0.4f, "OK", palette::kText);
                // Above the card.
                for (GameObject* c : {&back, &ok}) {
                    // Runs after the icons and labels are in place, since it lifts only what is
                    // already there. The lowest order becomes 30, clear of 22, the highest used by
                    // the card's own texts.
                    for (auto* sr : c->getAll<SpriteRenderer>()) sr->order += kCardOrder;
                    for (GameObject* part : c->children()) {
                        for (auto* sr : part->getAll<SpriteRenderer>()) sr->order += kCardOrder;
                        for (auto* t : part->getAll<TextLabel>()) t->order += kCardOrder;
                    }
                }
                addRunGifControl(o);
                // It grows with the UI scale, as far as the game band's view holds it, rising
                // from its place low in the band when it must.
                auto& scaled = o.add<UiScaled>();
                // Half of the card's 10.8 by 5.2; the two must change together.
                scaled.halfExtent = {5.4f, 2.6f};
                scaled.viewCentre = {6.0f, kGameY};
                scaled.centredOnView = false;
                scaled.mayMove = true;
                // The tally writes into the two labels made above, so it gets references to them.
                // It sits on the same object as the Animator with the counting controller, whose
                // events set the pace of the count.
                auto& tally = o.add<LevUnitsAnim>();
                tally.unitsText = units.ref();
                tally.TotalunitsText = total.ref();
                o.add<Animator>().controller = countingController();
                // The panel starts hidden, fully built and with its references set.
                o.setActive(false);
            }},
        {6.0f, 4.5f, 0});
    return panel.ref();
}

// Fills the Cam's tip slots with templates and creates no objects. Each string in a list is one
// printed line, wrapped by hand; a comma left out between two strings would join them into a
// single long line without an error. Picture positions are measured from the picture's centre,
// which lies 1.45 above the window's.
void addHelpTips(Cam& cam) {
    // Five lines are the most that fit under a picture. The row reads from left to right: the
    // module with its mark, the block, an arrow, and an empty frame for the cell the block goes
    // to.
    cam.PushPullTip = tipWindow("PushPull", palette::kPushPull,
                                {"Push: carries what stands one cell ahead", "one cell further on.",
                                 "Pull: brings what stands two cells ahead", "one cell back.",
                                 "Switch flips between push and pull."},
                                {{"hexagon", palette::kPushPull, {1.2f, 1.2f}, {-2.0f, 0}},
                                 {"arrow", palette::kModuleMark, {0.4f, 0.5f}, {-2.0f, 0}, -90},
                                 {"hexagon", kBlockFace, {1.0f, 1.0f}, {-0.4f, 0}},
                                 {"arrow", kDim, {0.5f, 0.4f}, {0.8f, 0}, -90},
                                 {"hexagonFrame", kDim, {1.2f, 1.2f}, {2.0f, 0}}});
    // Two blocks side by side stand for the line that moves as one; at 0.9 wide and 1.2 apart they
    // leave a gap of 0.3.
    cam.MoverTip = tipWindow("Mover", palette::kMover,
                             {"Push shifts the whole line ahead", "one cell forward.",
                              "Pull shifts the line from two cells ahead", "one cell back."},
                             {{"hexagon", palette::kMover, {1.1f, 1.1f}, {-2.4f, 0}},
                              {"chevron", palette::kModuleMark, {0.4f, 0.28f}, {-2.4f, 0}, -90},
                              {"hexagon", kBlockFace, {0.9f, 0.9f}, {-1.1f, 0}},
                              {"hexagon", kBlockFace, {0.9f, 0.9f}, {0.1f, 0}},
                              {"arrow", kDim, {0.5f, 0.4f}, {1.3f, 0}, -90},
                              {"hexagonFrame", kDim, {1.1f, 1.1f}, {2.5f, 0}}});
    // The large arc shares the module's centre at -0.1 and is 1.8 across, so its radius of 0.9
    // passes through the block's centre at 0.8: the block is shown on the path it sweeps.
    cam.RotatorTip =
        tipWindow("Rotator", palette::kRotator,
                  {"Turns about its own centre and sweeps",
                   "the piece ahead round to the next cell.", "Switch turns the other way."},
                  {{"hexagon", palette::kRotator, {1.0f, 1.0f}, {0, -0.1f}},
                   {"arcArrowCW", palette::kModuleMark, {0.48f, 0.48f}, {0, -0.1f}},
                   {"hexagon", kBlockFace, {0.75f, 0.75f}, {0, 0.8f}},
                   {"arcArrowCW", kDim, {1.8f, 1.8f}, {0, -0.1f}}});
    // Here the large arc is centred on the block at 0.6 and not on the module, since the neighbour
    // turns in place.
    cam.SpinnerTip =
        tipWindow("Spinner", palette::kSpinner,
                  {"Turns a neighbour in place:", "push turns the piece ahead clockwise,",
                   "pull the piece behind counter-clockwise."},
                  {{"hexagon", palette::kSpinner, {1.2f, 1.2f}, {-1.0f, 0}},
                   {"arcArrowCCW", palette::kModuleMark, {0.5f, 0.5f}, {-1.0f, 0}},
                   {"hexagon", kBlockFace, {1.0f, 1.0f}, {0.6f, 0}, 30},
                   {"arcArrowCW", kDim, {1.5f, 1.5f}, {0.6f, 0}}});
    // The second module's arrow is turned by 180, opposite to the unturned one in the phase mode
    // tip, to show it flipped.
    cam.SwitcherTip =
        tipWindow("Switcher", palette::kSwitcher,
                  {"Flips the module beside it", "between push and pull during a run."},
                  {{"hexagon", palette::kSwitcher, {1.2f, 1.2f}, {-0.9f, 0}},
                   {"swapArrows", palette::kModuleMark, {0.5f, 0.5f}, {-0.9f, 0}},
                   {"hexagon", palette::kPushPull, {1.2f, 1.2f}, {0.9f, 0}},
                   {"arrow", palette::kModuleMark, {0.4f, 0.5f}, {0.9f, 0}, 180}});
    // The blocks stand at equal distances on both sides of the combiner, which sits in the middle
    // where they meet.
    cam.CombinerTip =
        tipWindow("Combiner", palette::kCombiner,
                  {"Holds a block until a second arrives", "and merges the two into one.",
                   "It takes no order number", "and costs nothing from the budget."},
                  {{"hexagon", kBlockFace, {0.9f, 0.9f}, {-2.0f, 0}},
                   {"hexagon", kBlockFace, {0.9f, 0.9f}, {2.0f, 0}, 60},
                   {"hexagon", palette::kCombiner, {1.2f, 1.2f}, {0, 0}},
                   {"cross", palette::kModuleMark, {0.5f, 0.5f}, {0, 0}, 45}});
    // The two circles are the two phases, one in the accent colour and one dim: the module acts in
    // the first and waits out the second.
    cam.pModeTip =
        tipWindow("Phase mode", palette::kSelection,
                  {"Modules act in turn, in two phases.", "1 + 2: the module acts in both.",
                   "1 only or 2 only: it waits out the other."},
                  {{"hexagon", palette::kPushPull, {1.3f, 1.3f}, {-1.6f, 0}},
                   {"arrow", palette::kModuleMark, {0.4f, 0.5f}, {-1.6f, 0}},
                   {"circle", kAccent, {0.7f, 0.7f}, {0.3f, 0}},
                   {"circle", kDim, {0.7f, 0.7f}, {1.5f, 0}}});
    // The frame has the size and colour of the carried module, where other tips use a dim one, so
    // it reads as that module's next place.
    cam.MovingModulesTip =
        tipWindow("Moving modules", palette::kMover,
                  {"A module can carry another module:", "a push moves it a cell, with its order",
                   "and its settings, and it acts where it lands."},
                  {{"hexagon", palette::kMover, {1.3f, 1.3f}, {-2.2f, 0}},
                   {"chevron", palette::kModuleMark, {0.45f, 0.3f}, {-2.2f, 0}, -90},
                   {"hexagon", palette::kPushPull, {1.3f, 1.3f}, {-0.6f, 0}},
                   {"arrow", kDim, {0.5f, 0.4f}, {0.8f, 0}, -90},
                   {"hexagonFrame", palette::kPushPull, {1.3f, 1.3f}, {2.2f, 0}}});
    // Shows the two controls' symbols in the run colour and no cells, because this tip is about
    // buttons and not about a module.
    cam.SpeedPlayTip =
        tipWindow("Speed", palette::kSelection,
                  {"The fast button runs the machine faster;",
                   "press it again to change the speed.", "Step lets one module act at a time."},
                  {{"fastForward", kRun, {0.7f, 0.75f}, {-1.0f, 0}, -90},
                   {"stepForward", kRun, {0.65f, 0.7f}, {1.0f, 0}, -90}});
    // The collector's frame, 1.4, is larger than the block's 1.2, so the block looks as if it fits
    // inside.
    cam.UnitBTip = tipWindow(
        "Blocks", kAccent,
        {"Each block carries pieces on some sides.",
         "A collector takes only its own pattern:", "turn the blocks to match before delivery."},
        {{"hexagon", kBlockFace, {1.2f, 1.2f}, {-1.2f, 0}},
         {"arrow", kDim, {0.5f, 0.4f}, {0.1f, 0}, -90},
         {"hexagonFrame", kAccent, {1.4f, 1.4f}, {1.4f, 0}}});
    // The arrows stand at equal distances from the module and are turned by 90 and -90, so they
    // point opposite ways: one module, two directions.
    cam.Level26Tip = tipWindow(
        "Sorting", palette::kPushPull,
        {"Two kinds of block share one line here.", "Give the modules different phase modes",
         "so that each phase sends its block its way."},
        {{"hexagon", palette::kPushPull, {1.2f, 1.2f}, {0, 0}},
         {"arrow", kDim, {0.5f, 0.4f}, {-1.4f, 0}, 90},
         {"arrow", kDim, {0.5f, 0.4f}, {1.4f, 0}, -90}});
}

}  // namespace hm
