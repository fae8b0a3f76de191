/*
 * Drives the tutorial step machine in a headless world and checks what it does in reply to taps,
 * placements and waits. A Rig builds the scene, starts the script of one level and turns the
 * recorded messages, visible hints and locked cells into plain strings. Tables then feed it: a
 * Walk lists a script's steps from start to finish, and a WrongInput brings the script to one step
 * with reach() and tries an unwanted input before the wanted one. Single tests cover the options
 * window, skipping, hint timing and the scripts that merely open a tip. Reading the messages also
 * clears them, so each check sees just what was sent since the previous read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "modules/flag.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/message_tap.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "scene/level_file.hpp"
#include "scene/level_template.hpp"
#include "tutorials/tutorial.hpp"
#include "tutorials/tutorial_hint.hpp"

using namespace hm;

// The step machine on a bare rig: the level's cells, one touch area per control, and the
// objects the scripts talk to as plain tagged objects that answer nothing. So every message the
// message tap records is one the script sent, in the order it sent them.

namespace {

constexpr float kFrame = Host::kFrameSeconds;

// One level with its tutorial started. Member order matters: the host is built on the world, so
// the world is declared first and destroyed last, and the message tap goes before both.
struct Rig {
    World world;
    HeadlessHost host{world};
    LevelDescription level;
    GameObject* root = nullptr;
    Tutorial* script = nullptr;
    std::unique_ptr<MessageTap> tap;
    // Counts the modules placed so far. Its value becomes the next module's order number, so the
    // first one is number 1, the "#1" of the expected messages.
    int placed = 0;

    // Builds the scene, lets the physics catch up, and only then attaches the message tap and
    // starts the script. By the time it returns, the script has run its first frame and shows its
    // first hint, if it has one.
    explicit Rig(int n) : level(loadLevelFile(levelFilePath(findDataDir(), n)).value()) {
        Scene& sc = world.scene();
        // Receivers are addressed by tag, so each needs an object that carries it; these have no
        // behaviour and so never add messages of their own.
        for (const char* tag : {board::kTagMainCamera, board::kTagSoundManager, board::kTagPlayMenu,
                                board::kTagDataManager})
            sc.instantiate(Template{tag, [tag](GameObject& o) { o.setTag(tag); }});
        root = &sc.instantiate(Template{"Level", [](GameObject&) {}});
        // A copy, because generator and collector cells are added to it while the level itself
        // goes unchanged to addTutorialObject() below.
        std::vector<LevelCell> cells = level.cells;
        for (const auto& g : level.generators) cells.push_back(g.cell);
        for (const auto& c : level.collectors) cells.push_back(c.cell);
        for (LevelCell c : cells) {
            GameObject& cell = sc.createChild(*root, "GridCell");
            // The layer is what makes a cell visible to queries with the grid mask, which locked()
            // relies on.
            cell.setLayer(board::kGridCellLayer);
            cell.setLocalPosition(toVec3(board::latticeCentre(c.k, c.j)));
            cell.add<TriggerArea>().setCircle(0.7f);
        }
        std::vector<std::string> controls = tutorialControlNames();
        // These two are added to the script's own control names because the TutorialOptions tests
        // tap them; where() needs an object for every name it is given.
        controls.push_back("SkipTutorial");
        controls.push_back("CloudUpload");
        for (std::size_t i = 0; i < controls.size(); ++i) {
            GameObject& c = sc.instantiate(Template{controls[i], [](GameObject&) {}});
            c.setLayer(board::kControlsLayer);
            // Lays the controls out in rows of twelve. Index 13 gives column 1 and row 1, so x =
            // 0.7 + 0.9 = 1.6 and y = 2.0 + 0.9 = 2.9. The spacing of 0.9 is wider than two touch
            // radii of 0.4, so a tap on one control's centre cannot touch its neighbour.
            c.setPosition({0.7f + 0.9f * static_cast<float>(i % 12),
                           2.0f + 0.9f * static_cast<float>(i / 12), 0});
            c.add<TriggerArea>().setCircle(0.4f);
        }
        addTutorialObject(*root, level);
        script = root->findDescendant("Tutorial")->get<Tutorial>();
        frames(1);  // the cells take their places in the physics world
        // Attached after the set-up, so nothing sent while building is recorded, yet before
        // StartTutorial, so that messages sent by the very first step are. The TipScript tests
        // depend on that.
        tap = std::make_unique<MessageTap>(sc);
        sc.send(script->gameObject(), "StartTutorial");
        frames(1);
    }

    Scene& scene() { return world.scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) host.step();
    }
    // Adds a half before truncating, so the wait is rounded to the nearest whole frame: a quotient
    // of 11.9999 gives 12 frames, not 11. Without it the short waits around a timer could end a
    // frame early.
    void wait(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    // The position is read at the moment of the call, so a control that a test has moved is tapped
    // where it stands now. The name must exist in the scene, as the result of find() is used
    // unchecked.
    Vec2 where(const std::string& name) { return scene().find(name)->position().xy(); }
    // Queues the tap for the current frame and steps two frames, so the script's reply is already
    // there when the caller looks. Those two frames also count towards any timer the tap starts.
    void tapAt(Vec2 p) {
        host.tapWorld(world.frameCount(), p);
        frames(2);
    }
    void tapControl(const std::string& name) { tapAt(where(name)); }
    // A module standing on the hint's cell, as a drop from the palette leaves it.
    GameObject& place(const std::string& hint, const std::string& kind) {
        const TutorialHint* h = findHint(level, hint);
        return placeAt(board::latticeCentre(h->cell->k, h->cell->j), kind);
    }
    // Creates the module directly at the given point, without a drag and without asking whether
    // the cell is locked. The one frame afterwards gives the script a chance to notice it.
    GameObject& placeAt(Vec2 at, const std::string& kind) {
        const int order = ++placed;
        GameObject& m = scene().instantiate(Template{kind,
                                                     [order](GameObject& o) {
                                                         o.setTag(board::kTagUnit);
                                                         o.setLayer(board::kUnitLayer);
                                                         o.add<TriggerArea>().setCircle(0.55f);
                                                         // The order number is the module's identity in these
                                                         // tests: module() searches by it and sent() prints
                                                         // it.
                                                         o.add<Flag>().counter = order;
                                                     }},
                                            toVec3(at));
        frames(1);
        return m;
    }
    // Returns null when no module has that number, so a test can use it to ask whether a module is
    // still there. tapModule() does not check, and needs an existing one.
    GameObject* module(int order) {
        for (GameObject* u : scene().findAllWithTag(board::kTagUnit))
            if (u->get<Flag>()->counter == order) return u;
        return nullptr;
    }
    void tapModule(int order) { tapAt(module(order)->position().xy()); }

    // "Receiver:Message arg" for every message since the last call.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const SentMessage& m : tap->sent()) {
            if (m.targetTag == kTagTutorial) continue;  // the rig's own StartTutorial
            std::string who = m.targetTag;
            if (m.targetTag == board::kTagUnit) {
                // Units share one tag, so they are told apart by name and order number, as in
                // "PushPull#2:Select". The object is looked up now and not when the message was
                // sent; a unit that has gone since is printed with #0.
                GameObject* o = scene().get(m.target);
                who = m.targetName + "#" + std::to_string(o ? o->get<Flag>()->counter : 0);
            }
            std::string line = who + ":" + m.message;
            // Text and whole-number arguments follow after a space, as in "DataManager:SaveLevel
            // 99". An argument of another kind leaves no trace in the line.
            if (std::holds_alternative<std::string>(m.arg)) line += " " + argText(m.arg);
            if (std::holds_alternative<int>(m.arg)) line += " " + std::to_string(argInt(m.arg));
            out.push_back(line);
        }
        tap->clear();
        return out;
    }
    // The hints shown now, by name.
    std::string shown() const {
        std::string out;
        for (const auto& [name, ref] : script->hints)
            if (script->hintShown(name)) out += (out.empty() ? "" : " ") + name;
        return out;
    }
    // Every shown hint is drawn centred on what it points at: its cell, or its control where
    // that stands now.
    void expectHintsCentred() {
        for (const TutorialHint& h : level.hints) {
            if (!script->hintShown(h.name)) continue;
            GameObject& hint = *scene().get(script->hints.at(h.name));
            const Vec2 target = h.cell ? board::latticeCentre(h.cell->k, h.cell->j)
                                       : scene().find(h.control)->position().xy();
            EXPECT_LT(distance(hint.position().xy(), target), 1e-4f) << h.name;
            EXPECT_TRUE(hintDrawn(hint)) << h.name;
        }
    }
    // The anchors whose cells a dropped module cannot find, as digits.
    std::string locked() {
        std::string out;
        for (const TutorialAnchor& a : level.anchors)
            if (!world.physics().overlapPoint(board::latticeCentre(a.cell.k, a.cell.j),
                                              board::kGridMask))
                out += std::to_string(a.number);
        return out;
    }
};

// One step of a walk: what the player does, then what the script sent, its step, the hints
// on screen and the locked anchors.
struct Act {
    enum Kind { Place, Tap, TapModule, Wait } kind;
    std::string what;  // the hint to place on, the control to tap
    float seconds = 0;
    int order = 0;  // the module to tap; -1 places a rotator instead of a pusher
};
Act place(const char* hint) {
    return {Act::Place, hint, 0, 0};
}
Act placeRotator(const char* hint) {
    return {Act::Place, hint, 0, -1};
}
Act tapOn(const char* control) {
    return {Act::Tap, control};
}
Act tapModule(int order) {
    return {Act::TapModule, "", 0, order};
}
Act waitFor(float seconds) {
    return {Act::Wait, "", seconds};
}

// The expected state after one act. The message list is compared whole, so an extra message fails
// as surely as a missing or misplaced one.
struct Step {
    Act act;
    std::vector<std::string> sent;
    // A label and not a running count: in Tutorial2 the script goes from 6 to 11 when the second
    // pusher is placed, and to 8 at the next tap.
    int part;
    std::string shown;
    std::string locked;
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores. The level number is unrelated to the number in the name: Tutorial3 plays
// on level 6.
struct Walk {
    const char* name;
    int level;
    std::string firstHint;
    std::string lockedAtStart;
    std::vector<Step> steps;
};

// What a tap on "OK_icon" sends when the current step is waiting for it.
const std::vector<std::string> kPlayPanel = {"MainCamera:ActivatePlayMenu",
                                             "SoundManager:SelectPlay"};
// What a tap on "OK" sends at the end of a script, when the counting starts.
const std::vector<std::string> kFinish = {"PlayMenu:StartCalc", "SoundManager:pModePlay"};

// Waits come in pairs that bracket a timer: after the first nothing has changed, after the second
// the step or its hint has. In Tutorial1 the hint over "CloseTip" is absent after 9.9 seconds and
// there after 0.2 more. When a delay in a script changes, both halves of its pair must be moved so
// that they still enclose it.
std::vector<Walk> walks() {
    return {
        {"Tutorial1",
         1,
         "placePP1",
         "12",
         {
             {place("placePP1"), {}, 3, "tapButtonQuest", "12"},
             {tapOn("Quest_icon"),
              {"MainCamera:ShowTip PushPull", "SoundManager:OptionsPlay"},
              4,
              "",
              "12"},
             {waitFor(9.9f), {}, 4, "", "12"},
             {waitFor(0.2f), {}, 4, "tapCloseTip", "12"},
             {tapOn("CloseTip"),
              {"MainCamera:CloseTip", "SoundManager:OptionsPlay"},
              5,
              "tapOk",
              "12"},
             {tapOn("OK_icon"), kPlayPanel, 6, "tapPlay", "12"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 7, "", "12"},
             {waitFor(4.9f), {}, 7, "", "12"},
             {waitFor(0.2f), {}, 8, "tapFinishLevel", "12"},
             {tapOn("OK"), kFinish, 8, "", "12"},
         }},
        {"Tutorial2",
         2,
         "placePP1",
         "123",
         {
             {place("placePP1"), {"PushPull#1:Select"}, 3, "tapRotate", "1"},
             {tapOn("RotateRight_icon"),
              {"MainCamera:RotRight", "SoundManager:RotateButtonPlay"},
              4,
              "tapSwitch",
              "1"},
             {tapOn("RP_icon"),
              {"PushPull#1:Switch", "SoundManager:SwitchChangePlay"},
              5,
              "tapOk",
              "1"},
             {tapOn("OK_icon"), kPlayPanel, 6, "placePP2", "23"},
             {place("placePP2"), {"PushPull#2:Select"}, 11, "tapOk", "3"},
             {tapOn("OK_icon"), kPlayPanel, 8, "tapPlay", "23"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 9, "", "3"},
             {waitFor(8.4f), {}, 9, "", "3"},
             {waitFor(0.3f), {}, 10, "tapFinishLevel", "3"},
             {tapOn("OK"), kFinish, 10, "", "3"},
         }},
        {"Tutorial2a",
         4,
         "placePP1",
         "1",
         {
             {place("placePP1"), {"PushPull#1:Select"}, 3, "tapRotate", ""},
             {tapOn("RotateRight_icon"),
              {"MainCamera:RotRight", "SoundManager:RotateButtonPlay"},
              4,
              "tapOk",
              ""},
             {tapOn("OK_icon"), kPlayPanel, 5, "tapPlay", "1"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 6, "", ""},
             {waitFor(4.5f), {}, 6, "", ""},
             {waitFor(0.2f), {}, 7, "tapFinishLevel", ""},
             {tapOn("OK"), kFinish, 7, "", ""},
         }},
        {"Tutorial3",
         6,
         "placePP1",
         "1234567",
         {
             {place("placePP1"), {"PushPull#1:Select"}, 1, "placePP2", "123456"},
             {place("placePP2"), {"PushPull#2:Select"}, 3, "tapRotate", "1234"},
             {tapOn("RotateLeft_icon"),
              {"MainCamera:RotLeft", "SoundManager:RotateButtonPlay"},
              4,
              "tapOk",
              "1234"},
             {tapOn("OK_icon"), kPlayPanel, 5, "tapPlay", "1234"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 6, "", "1234"},
             {waitFor(2.9f), {}, 6, "", "1234"},
             {waitFor(0.2f), {}, 7, "tapStop", "1234"},
             {tapOn("Stop_icon"),
              {"MainCamera:TutorialStop", "PushPull#1:SetCurrent", "PushPull#2:SetCurrent"},
              8,
              "tapPP1",
              "1234"},
             {tapModule(1),
              {"PushPull#1:Select", "SoundManager:SelectPlay", "MainCamera:SelectedUnit",
               "PushPull#1:Select"},
              9,
              "tapSwitch",
              "1234"},
             {tapOn("RP_icon"),
              {"PushPull#1:Switch", "SoundManager:SwitchChangePlay"},
              10,
              "tapPP2",
              "1234"},
             {tapModule(2),
              {"PushPull#1:Deselect", "PushPull#2:Select", "SoundManager:SelectPlay",
               "MainCamera:SelectedUnit", "PushPull#2:Select"},
              11,
              "tapSwitch",
              "1234"},
             {tapOn("RP_icon"),
              {"PushPull#2:Switch", "SoundManager:SwitchChangePlay"},
              12,
              "tapOk",
              "1234"},
             {tapOn("OK_icon"), kPlayPanel, 13, "tapPlay", "1234"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 14, "", "1234"},
             {waitFor(7.9f), {}, 14, "", "1234"},
             {waitFor(0.2f), {}, 15, "tapFinishLevel", "1234"},
             {tapOn("OK"), kFinish, 16, "", "1234"},
         }},
        {"Tutorial4a",
         8,
         "placePP1",
         "12",
         {
             {place("placePP1"), {}, 2, "placePP2", "1"},
             {place("placePP2"), {}, 4, "tapRotate", ""},
             {tapOn("RotateLeft_icon"),
              {"MainCamera:RotLeft", "SoundManager:RotateButtonPlay"},
              5,
              "tapOk",
              ""},
             {tapOn("OK_icon"), kPlayPanel, 6, "tapPlay", "1"},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 7, "", ""},
             {waitFor(8.4f), {}, 7, "", ""},
             {waitFor(0.3f), {}, 8, "tapFinishLevel", ""},
             {tapOn("OK"), kFinish, 8, "", ""},
         }},
        {"Tutorial7",
         27,
         "placeRot",
         "1234",
         {
             {placeRotator("placeRot"), {}, 2, "tapQuest", ""},
             {tapOn("Quest_icon"),
              {"MainCamera:ShowTip Rotator", "SoundManager:OptionsPlay"},
              3,
              "",
              ""},
             {tapOn("CloseTip"),
              {"MainCamera:CloseTip", "SoundManager:OptionsPlay"},
              4,
              "tapOk",
              ""},
             {tapOn("OK_icon"), kPlayPanel, 5, "tapPlay", ""},
             {tapOn("Play1_icon"), {"MainCamera:Play"}, 6, "", ""},
             {waitFor(17.9f), {}, 6, "", ""},
             {waitFor(0.2f), {}, 7, "tapFinishLevel", ""},
             {tapOn("OK"), kFinish, 8, "", ""},
         }},
    };
}

// GoogleTest finds this through the argument's type, so it has to live in the same namespace as
// Walk. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Walk& w, std::ostream* os) {
    *os << w.name;
}

class ScriptWalk : public testing::TestWithParam<Walk> {};

// Checks the state right after the start, then performs one act at a time and compares messages,
// step, hints and locks. The checks do not stop the walk, so after a first mismatch the later ones
// may only be its consequences.
TEST_P(ScriptWalk, EachStepSendsItsMessagesInOrderAndMovesItsHintsAndLocks) {
    const Walk& w = GetParam();
    Rig r(w.level);
    // The rig's own StartTutorial is filtered out by sent(), so an empty list means that starting
    // the script sent nothing.
    EXPECT_EQ(r.sent(), std::vector<std::string>{});
    EXPECT_EQ(r.script->part, 0);
    EXPECT_EQ(r.shown(), w.firstHint);
    EXPECT_EQ(r.locked(), w.lockedAtStart);
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const Step& s = w.steps[i];
        switch (s.act.kind) {
            case Act::Place:
                r.place(s.act.what, s.act.order < 0 ? "Rotator" : "PushPull");
                break;
            case Act::Tap:
                r.tapControl(s.act.what);
                break;
            case Act::TapModule:
                r.tapModule(s.act.order);
                break;
            case Act::Wait:
                r.wait(s.act.seconds);
                break;
        }
        // Names the step in the failures of the checks below it; it covers the rest of this turn
        // of the loop only.
        SCOPED_TRACE("step " + std::to_string(i) + " (" + s.act.what + ")");
        EXPECT_EQ(r.sent(), s.sent);
        EXPECT_EQ(r.script->part, s.part);
        EXPECT_EQ(r.shown(), s.shown);
        EXPECT_EQ(r.locked(), s.locked);
        r.expectHintsCentred();
    }
    // The common sign that a script got to its end. The step number would not do: Tutorial3 moves
    // from 15 to 16 at the last tap, while Tutorial1 stays at 8.
    EXPECT_TRUE(r.script->calc);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptWalk, testing::ValuesIn(walks()),
                         [](const testing::TestParamInfo<Walk>& info) {
                             return std::string(info.param.name);
                         });

// Plays a walk's first steps, so a case starts where its script waits for something.
void reach(Rig& r, const std::vector<Act>& acts) {
    for (const Act& a : acts) {
        switch (a.kind) {
            case Act::Place:
                r.place(a.what, a.order < 0 ? "Rotator" : "PushPull");
                break;
            case Act::Tap:
                r.tapControl(a.what);
                break;
            case Act::TapModule:
                r.tapModule(a.order);
                break;
            case Act::Wait:
                r.wait(a.seconds);
                break;
        }
    }
    r.sent();
}

// Ends where Tutorial3 asks for the stop. The 3.1 seconds are the walk's 2.9 and 0.2 together,
// just past the timer that brings that hint.
const std::vector<Act> kTutorial3ToStop = {place("placePP1"),        place("placePP2"),
                                           tapOn("RotateLeft_icon"), tapOn("OK_icon"),
                                           tapOn("Play1_icon"),      waitFor(3.1f)};
// Goes on from the stop through both switches to the step that waits for the second Play, number
// 13 in the walk. It works on a copy, so the shared list stays as it is.
std::vector<Act> tutorial3ToSecondPlay() {
    std::vector<Act> acts = kTutorial3ToStop;
    for (Act a : {tapOn("Stop_icon"), tapModule(1), tapOn("RP_icon"), tapModule(2),
                  tapOn("RP_icon"), tapOn("OK_icon")})
        acts.push_back(a);
    return acts;
}

// Input the step does not expect changes nothing; the expected input right after goes through,
// so it is the step's own rule that held the wrong one back.
struct WrongInput {
    const char* name;
    int level;
    std::vector<Act> reach;
    std::function<void(Rig&)> wrong;
    std::function<void(Rig&)> right;
    // Module numbers go on counting through the wrong input. In the case with a pusher outside the
    // area, that pusher is number 1 and the one on the right cell is number 2, yet the script's
    // Select reaches number 1.
    std::vector<std::string> rightSent;
};

void PrintTo(const WrongInput& w, std::ostream* os) {
    *os << w.name;
}

std::vector<WrongInput> wrongInputs() {
    // A local copy, so that the two lambdas of the stop case can capture it by value and still
    // have it when they run long after this function has returned.
    const float stopY = Tutorial::kStopTapLimitY;
    return {
        {"PlayWhileTheStepWaitsForDone",
         1,
         {place("placePP1"), tapOn("Quest_icon"), tapOn("CloseTip")},
         [](Rig& r) { r.tapControl("Play1_icon"); },
         [](Rig& r) { r.tapControl("OK_icon"); },
         kPlayPanel},
        {"OtherCommandsWhileTheStepWaitsForTurningRight",
         2,
         {place("placePP1")},
         [](Rig& r) {
             // The options controls and "SkipTutorial" are not in this list because they do act in
             // this very step, as the TutorialOptions tests show.
             for (const char* c : {"RotateLeft_icon", "RP_icon", "OK_icon", "Quest_icon",
                                   "Play1_icon", "Stop_icon", "OK", "CloseTip"})
                 r.tapControl(c);
         },
         [](Rig& r) { r.tapControl("RotateRight_icon"); },
         {"MainCamera:RotRight", "SoundManager:RotateButtonPlay"}},
        {"APusherOutsideTheTutorialsArea",
         4,
         {},
         [](Rig& r) { r.placeAt(board::latticeCentre(2, 4), "PushPull"); },
         [](Rig& r) { r.place("placePP1", "PushPull"); },
         // This script selects by name; the level leaves no other cell a pusher could take.
         {"PushPull#1:Select"}},
        {"ARotatorWhereAPusherIsExpected",
         1,
         {},
         [](Rig& r) { r.place("placePP1", "Rotator"); },
         [](Rig& r) { r.place("placePP1", "PushPull"); },
         {}},
        {"PlayWhileAModuleStillMoves",
         6,
         tutorial3ToSecondPlay(),
         [](Rig& r) {
             // The flag has to stay set through the frames that tapControl() steps, since the tap
             // is handled there. It is cleared again so that the same tap in the right input goes
             // through.
             runState(r.world).onMove = true;
             r.tapControl("Play1_icon");
             runState(r.world).onMove = false;
         },
         [](Rig& r) { r.tapControl("Play1_icon"); },
         {"MainCamera:Play"}},
        {"AStopTapAboveTheRunControls",
         6,
         kTutorial3ToStop,
         [stopY](Rig& r) {
             // The touch area moves along with the icon, so the tap does land on the control and
             // only its height can be the reason for ignoring it. 0.05 above the limit is refused
             // and 0.05 below it is taken, which pins the limit to a band of 0.1.
             r.scene().find("Stop_icon")->setPosition({6, stopY + 0.05f, 0});
             // One frame for the physics to take over the new position before the icon is tapped
             // there.
             r.frames(1);
             r.tapControl("Stop_icon");
         },
         [stopY](Rig& r) {
             r.scene().find("Stop_icon")->setPosition({6, stopY - 0.05f, 0});
             r.frames(1);
             r.tapControl("Stop_icon");
         },
         {"MainCamera:TutorialStop", "PushPull#1:SetCurrent", "PushPull#2:SetCurrent"}},
        {"TheSecondPusherWhenTheFirstIsAskedFor",
         6,
         {place("placePP1"), place("placePP2"), tapOn("RotateLeft_icon"), tapOn("OK_icon"),
          tapOn("Play1_icon"), waitFor(3.1f), tapOn("Stop_icon")},
         [](Rig& r) { r.tapModule(2); },
         [](Rig& r) { r.tapModule(1); },
         {"PushPull#1:Select", "SoundManager:SelectPlay", "MainCamera:SelectedUnit",
          "PushPull#1:Select"}},
    };
}

class Wrong : public testing::TestWithParam<WrongInput> {};

// Remembers step, hints and locks before the wrong input and expects the same after it, with no
// message sent. The right input must then send its messages and leave the step.
TEST_P(Wrong, InputTheStepDoesNotExpectChangesNothing) {
    const WrongInput& w = GetParam();
    Rig r(w.level);
    reach(r, w.reach);
    const int part = r.script->part;
    const std::string shown = r.shown(), locked = r.locked();
    w.wrong(r);
    EXPECT_EQ(r.sent(), std::vector<std::string>{});
    EXPECT_EQ(r.script->part, part);
    EXPECT_EQ(r.shown(), shown);
    EXPECT_EQ(r.locked(), locked);
    w.right(r);
    EXPECT_EQ(r.sent(), w.rightSent);
    // Needed beside the message check: for the pusher that follows a rotator the expected list is
    // empty, and only the new step number shows that it was accepted.
    EXPECT_NE(r.script->part, part);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrong, testing::ValuesIn(wrongInputs()),
                         [](const testing::TestParamInfo<WrongInput>& info) {
                             return std::string(info.param.name);
                         });

// The options controls work in every step, the normal dispatcher being off: the window opens
// and closes, its cloud copy is made, and "Exit" stops the run, records no result and leaves for
// the level select, after which the script does nothing more.
TEST(TutorialOptions, OpenCloseAndExitAreServedInAnyStep) {
    // Level 2 with its first pusher down stands in step 3, waiting for a right turn. None of the
    // options controls is what that step asks for.
    Rig r(2);
    reach(r, {place("placePP1")});
    r.tapControl("Options");
    EXPECT_EQ(r.sent(), std::vector<std::string>{"MainCamera:ShowTip Options"});
    r.tapControl("CloseOptions");
    EXPECT_EQ(r.sent(),
              (std::vector<std::string>{"MainCamera:CloseTip", "SoundManager:OptionsPlay"}));
    r.tapControl("CloudUpload");
    EXPECT_EQ(r.sent(),
              (std::vector<std::string>{"SoundManager:OptionsPlay", "DataManager:CloudUpload"}));
    // Opening, closing and uploading have left the step where it was.
    EXPECT_EQ(r.script->part, 3);
    r.tapControl("Exit");
    EXPECT_EQ(r.sent(), (std::vector<std::string>{"MainCamera:Stop", "DataManager:SaveLevel 99",
                                                  "MainCamera:MoveToPos LevelSelect",
                                                  "SoundManager:OptionsPlay"}));
    EXPECT_TRUE(r.script->ended());
    // The very control step 3 was waiting for, so silence here comes from the script having ended
    // and not from a wrong tap.
    r.tapControl("RotateRight_icon");
    r.tapControl("Options");
    EXPECT_EQ(r.sent(), std::vector<std::string>{});
}

// Options still opens in the step that waits for "OK", and stops doing so after that tap.
// "CloseOptions" is served even then, so a window that is already open can be closed.
TEST(TutorialOptions, OptionsIsIgnoredOnceTheCountingHasStarted) {
    Rig r(4);
    reach(r, {place("placePP1"), tapOn("RotateRight_icon"), tapOn("OK_icon"), tapOn("Play1_icon"),
              waitFor(4.7f)});
    r.tapControl("Options");
    EXPECT_EQ(r.sent(), std::vector<std::string>{"MainCamera:ShowTip Options"});
    r.tapControl("OK");
    EXPECT_EQ(r.sent(), kFinish);
    r.tapControl("Options");
    EXPECT_EQ(r.sent(), std::vector<std::string>{});
    r.tapControl("CloseOptions");
    EXPECT_EQ(r.sent(),
              (std::vector<std::string>{"MainCamera:CloseTip", "SoundManager:OptionsPlay"}));
}

TEST(TutorialOptions, SkipEndsTheScriptWithEveryHintAwayAndEveryCellFree) {
    Rig r(2);
    reach(r, {place("placePP1")});
    // Makes sure that an anchor is locked beforehand; otherwise the empty string expected after
    // the skip would prove nothing.
    ASSERT_EQ(r.locked(), "1");
    r.tapControl("SkipTutorial");
    EXPECT_EQ(r.sent(),
              (std::vector<std::string>{"MainCamera:CloseTip", "SoundManager:OptionsPlay"}));
    EXPECT_TRUE(r.script->ended());
    EXPECT_EQ(r.shown(), "");
    EXPECT_EQ(r.locked(), "");
    EXPECT_NE(r.module(1), nullptr) << "the board stays as it is";
    r.tapControl("RotateRight_icon");
    EXPECT_EQ(r.sent(), std::vector<std::string>{});
}

// In Tutorial1 the tip can be closed at once; the hint over its close control comes only to
// a player who lingers.
TEST(TutorialSteps, ClosingTheTipEarlyAdvancesWithoutItsHint) {
    Rig r(1);
    // Three seconds are well short of the roughly ten after which the hint over "CloseTip"
    // appears, so the tap comes while no hint is shown. It leads to step 5, the same one the walk
    // reaches with the hint.
    reach(r, {place("placePP1"), tapOn("Quest_icon"), waitFor(3)});
    EXPECT_EQ(r.shown(), "");
    r.tapControl("CloseTip");
    EXPECT_EQ(r.script->part, 5);
    EXPECT_EQ(r.shown(), "tapOk");
}

// The placement hint goes at a touch, stays away while the finger is down, and comes back two
// seconds after a release that placed nothing.
TEST(TutorialSteps, ThePlacementHintComesBackTwoSecondsAfterAReleaseThatPlacedNothing) {
    Rig r(1);
    const Vec2 away{6, 16};
    const Camera& cam = r.world.camera();
    // Press and release are queued as separate events, because tapWorld() would not leave the
    // finger down in between. These events take screen coordinates here, hence the conversion by
    // the camera.
    r.host.add({r.world.frameCount(), PointerEvent::Kind::Down, cam.worldToScreen(away)});
    r.frames(1);
    EXPECT_EQ(r.shown(), "");
    // Longer than the two-second delay on purpose: if the delay ran from the press, the hint would
    // be back by now.
    r.wait(3);
    EXPECT_EQ(r.shown(), "") << "held down";
    r.host.add({r.world.frameCount(), PointerEvent::Kind::Up, cam.worldToScreen(away)});
    r.frames(1);
    // With the frame just stepped this is still under two seconds after the release; the 0.2 that
    // follow take it past them.
    r.wait(1.9f);
    EXPECT_EQ(r.shown(), "");
    r.wait(0.2f);
    EXPECT_EQ(r.shown(), "placePP1");
    EXPECT_EQ(r.script->part, 0);
}

// A hint over a control goes where the control's panel carries it, and is not drawn while the
// control is not there to be touched (the results panel before the level is solved).
TEST(TutorialSteps, AHintOverAControlFollowsItAndWaitsForIt) {
    Rig r(4);
    reach(r, {place("placePP1"), tapOn("RotateRight_icon"), tapOn("OK_icon")});
    // Both references are taken while the control is active and are used through its whole time of
    // being switched off and on.
    GameObject& play = *r.scene().find("Play1_icon");
    GameObject& hint = *r.scene().get(r.script->hints.at("tapPlay"));
    play.setPosition({3, 2.5f, 0});
    r.frames(1);
    EXPECT_LT(distance(hint.position().xy(), Vec2{3, 2.5f}), 1e-4f);
    play.setActive(false);
    r.frames(1);
    // Two separate states: the script keeps the hint as shown, while its drawing depends on the
    // control. That is why it reappears with the control although no step has changed.
    EXPECT_TRUE(r.script->hintShown("tapPlay"));
    EXPECT_FALSE(hintDrawn(hint));
    play.setActive(true);
    r.frames(1);
    EXPECT_TRUE(hintDrawn(hint));
    const GameObject* caption = hint.findDescendant("caption");
    // Stops the test here if there is no caption, since the next check goes through the pointer.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->findDescendant("text")->get<TextLabel>()->text,
              findHint(r.level, "tapPlay")->caption);
}

struct TipCase {
    const char* name;
    int level;
    const char* tip;
};

class TipScript : public testing::TestWithParam<TipCase> {};

// These scripts are over as soon as they start: they open one tip and leave input to the game. A
// second StartTutorial must not open it again, and a tap on "Options" sends nothing, because the
// script does not serve it and the rig has nothing else that would.
TEST_P(TipScript, OpensItsTipAndLeavesTheInputAlone) {
    const TipCase c = GetParam();
    Rig r(c.level);
    EXPECT_EQ(r.sent(), std::vector<std::string>{std::string("MainCamera:ShowTip ") + c.tip});
    EXPECT_TRUE(r.script->ended());
    EXPECT_FALSE(r.script->takesInput());
    EXPECT_FALSE(tutorialHoldsInput(r.scene()));
    r.scene().send(r.script->gameObject(), "StartTutorial");
    r.tapControl("Options");
    EXPECT_EQ(r.sent(), std::vector<std::string>{}) << "once per visit; options are the game's";
}

INSTANTIATE_TEST_SUITE_P(Scripts, TipScript,
                         testing::Values(TipCase{"Tutorial5", 10, "SpeedPlayTip"},
                                         TipCase{"Tutorial8", 28, "UnitBTip"}),
                         [](const testing::TestParamInfo<TipCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
