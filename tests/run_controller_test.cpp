/*
 * Plays small boards in a full game session and checks how run commands start, pace, stop and
 * reset them. A test opens a level with a solution string, steps once, sends a command such as
 * Play or Stop, then steps until a condition holds. Results are read from the world's run state,
 * the Logic component and spies placed on modules, which note messages as they arrive. Spies must
 * be attached after the level is open, and what they write to is declared before the session so
 * that it outlives them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/grid_cell.hpp"
#include "cargo/collector.hpp"
#include "goals/bar.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/solution_string.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Stands in for the editing behaviours that a run switches off.
struct Editing : Behaviour {};

// Three modules facing where no cell is, so each turn is an idle one. Their order numbers do
// not follow the order in which they are created; number 2 acts in phase 2 only.
const std::string kThreeIdle = pushPull(60, 2, true, 3, {2, 2}) + "*" +
                               pushPull(60, 3, true, 1, {2, 3}) + "*" +
                               pushPull(60, 1, true, 1, {2, 4});

// The pusher at (2,2) pushes the module at (2,3) onto the one at (2,4).
const std::string kCollision = pushPull(0, 1, true, 1, {2, 2}) + "*" +
                               pushPull(60, 2, true, 1, {2, 3}) + "*" +
                               pushPull(60, 3, true, 1, {2, 4});

// The lookup goes by position, so it finds a module only while it stands in its cell. Tests fetch
// the pointer before the run and keep it while the module moves.
GameObject* unitAt(GameSession& s, LevelCell c) {
    return objectAt(s.scene(), board::kTagUnit, at(c.k, c.j));
}

// The cell is found through its trigger area under the grid mask, so a module standing there does
// not get in the way. The "<no cell>" text keeps a missing cell apart from one whose digit is
// empty.
std::string digitOn(GameSession& s, LevelCell c) {
    TriggerArea* a = s.world().physics().overlapPoint(at(c.k, c.j), board::kGridMask);
    return a ? a->gameObject().get<GridCell>()->text->text : "<no cell>";
}

// A reference that is unset or whose object is gone counts as not shown, so callers need no check
// of their own.
bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeSelf();
}

// A missing label yields a text of its own, since both "" and " " are real label states that tests
// look for.
std::string stepLabel(GameSession& s) {
    return s.logic().text ? s.logic().text->text : "<no label>";
}

// Records, for every Select and Activate a module receives, the module's order number and what
// the step label and the phase and mode indicators show at that moment.
struct RunLog {
    std::vector<std::string> events;   // "S1", "A1", ...
    std::vector<std::string> details;  // "A1 [1] P1 M1" for activations

    // The spies keep a pointer to this log and a reference to the session, so neither may be moved
    // or destroyed while messages can still arrive. Only modules present at this moment are
    // recorded.
    void attach(GameSession& s) {
        for (auto* u : s.scene().findAllWithTag(board::kTagUnit)) {
            auto* flag = u->get<Flag>();
            u->add<Spy>(std::vector<std::string>{"Select", "Activate"},
                        [this, &s, flag](const std::string& msg) {
                            // The number is read when the message arrives, not when the spy is
                            // attached.
                            const std::string id =
                                (msg == "Select" ? "S" : "A") + std::to_string(flag->counter);
                            events.push_back(id);
                            if (msg != "Activate") return;
                            const Logic& l = s.logic();
                            // If both phase indicators were lit, this would report 1, and 0 stands
                            // for neither. The stricter indicators() further down tells such cases
                            // apart.
                            const int phase = shown(s, l.p1) ? 1 : shown(s, l.p2) ? 2 : 0;
                            const int mode = shown(s, l.mode1)   ? 1
                                             : shown(s, l.mode2) ? 2
                                             : shown(s, l.mode3) ? 3
                                                                 : 0;
                            details.push_back(id + " [" + stepLabel(s) + "] P" +
                                              std::to_string(phase) + " M" + std::to_string(mode));
                        });
        }
    }
    std::string joined() const {
        std::string out;
        for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
        return out;
    }
};

// Adding the component is not enough: the controller switches what is in its editing list, so it
// is registered there too. The caller can then watch enabled() across a run.
Editing& addEditing(GameSession& s) {
    auto& e = s.logic().gameObject().add<Editing>();
    s.logic().editing.push_back(&e);
    return e;
}

}  // namespace

// Seven activations make two cycles of three and the start of a third, enough to see the phase go
// from 1 to 2 and back.
TEST(RunController, PlayActivatesInOrderAndAlternatesThePhases) {
    RunLog log;  // outlives the session whose modules report to it
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    // One frame passes before the spies go on, so the board has settled and its start-up is not
    // recorded.
    s.step();
    log.attach(s);
    s.send("Play");
    ASSERT_GE(stepUntil(s, [&] { return log.details.size() == 7; }), 0);
    EXPECT_EQ(log.joined(), "S1 A1 S2 A2 S3 A3 S1 A1 S2 A2 S3 A3 S1 A1");
    // The label and indicators already describe the module when its Activate arrives. Module 2 has
    // mode 3 and is still activated in phase 1, so a module with nothing to do in a phase keeps
    // its turn.
    const std::vector<std::string> expected = {"A1 [1] P1 M1", "A2 [2] P1 M3", "A3 [3] P1 M1",
                                               "A1 [1] P2 M1", "A2 [2] P2 M3", "A3 [3] P2 M1",
                                               "A1 [1] P1 M1"};
    EXPECT_EQ(log.details, expected);
    EXPECT_EQ(s.sound().count("PlayButtonPlay"), 1);
}

TEST(RunController, SingleStepSelectsOnOnePressAndActivatesOnTheNext) {
    RunLog log;  // outlives the session whose modules report to it
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    log.attach(s);
    // With the generator's cell empty, the first press lets it fill the board.
    for (auto* b : s.scene().findAllWithTag(board::kTagUnitB)) s.scene().destroy(*b);
    // A frame is needed for the destroyed blocks to be gone, which the next line confirms.
    s.step();
    ASSERT_EQ(s.scene().countWithTag(board::kTagUnitB), 0u);

    // Twenty frames follow a press so that anything it started can play out. What the log holds
    // afterwards shows that no further turn begins by itself.
    auto press = [&] {
        s.send("PlayStep");
        for (int i = 0; i < 20; ++i) s.step();
    };
    s.send("PlayStep");
    // The block is there before any frame is stepped, so the board reacts within the press itself.
    EXPECT_NE(objectAt(s.scene(), board::kTagUnitB, at(5, 2)), nullptr);
    for (int i = 0; i < 20; ++i) s.step();
    EXPECT_EQ(log.joined(), "S1") << "the first press only selects";
    EXPECT_EQ(stepLabel(s), "1");
    press();
    EXPECT_EQ(log.joined(), "S1 A1");
    EXPECT_EQ(stepLabel(s), "1");
    press();
    EXPECT_EQ(log.joined(), "S1 A1 S2");
    EXPECT_EQ(stepLabel(s), "2");
    // Selecting and activating presses sound alike: three presses, three sounds.
    EXPECT_EQ(s.sound().count("StepPlayButtonPlay"), 3);
}

// After one press module 1 is only selected, so play selects it again and activates it. After two
// presses it has had its turn, so play goes on with module 2.
TEST(RunController, PlayAfterSingleStepContinuesAtOnce) {
    struct Case {
        int presses;
        const char* next;  // what the first frame of play does
    };
    for (Case c : {Case{1, "S1 A1"}, Case{2, "S2 A2"}}) {
        SCOPED_TRACE(std::to_string(c.presses) + " presses");
        RunLog log;
        GameSession s;
        s.openLevel(column(), kThreeIdle);
        s.step();
        log.attach(s);
        for (int i = 0; i < c.presses; ++i) {
            s.send("PlayStep");
            for (int f = 0; f < 20; ++f) s.step();
        }
        log.events.clear();
        s.send("Play");
        EXPECT_FLOAT_EQ(runState(s.world()).pauseTime, 0.3f);
        EXPECT_FLOAT_EQ(runState(s.world()).pauseTime2, 0.14f);
        // A single frame is stepped, far less than the 0.3 second pause, so the expected
        // activation shows that play does not wait first.
        s.step();
        EXPECT_EQ(log.joined(), c.next);
    }
}

TEST(RunController, SpeedPlayStepsTheTimeScaleOneTwoFourOne) {
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    Logic& l = s.logic();
    auto face = [&](const char* name) {
        // A template without a builder gives a bare object, which is enough because only its
        // active state is read.
        return s.scene().instantiate(Template{name, nullptr}).ref();
    };
    l.playActive = face("playActive");
    l.playSpeedActive = face("playSpeedActive");
    l.playSpeedActive1 = face("playSpeedActive1");
    l.playSpeedActive2 = face("playSpeedActive2");
    l.playStepActive = face("playStepActive");
    l.stopActive = face("stopActive");
    struct Press {
        float scale;
        ObjectRef lit;
    };
    // The fourth press wraps round to normal scale and lights the first face again, so the cycle
    // has three stages.
    const Press presses[] = {{1, l.playSpeedActive},
                             {2, l.playSpeedActive1},
                             {4, l.playSpeedActive2},
                             {1, l.playSpeedActive}};
    int n = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE("press " + std::to_string(++n));
        s.send("SpeedPlay");
        EXPECT_EQ(s.world().time().timeScale(), p.scale);
        // The two faces that do not belong to the stage are checked as well, so a face left lit
        // from the previous press is caught.
        for (ObjectRef r : {l.playSpeedActive, l.playSpeedActive1, l.playSpeedActive2})
            EXPECT_EQ(shown(s, r), r == p.lit);
        EXPECT_TRUE(shown(s, l.stopActive));
        EXPECT_FALSE(shown(s, l.playActive));
        s.step();
    }
    // These values hold at whatever time scale the presses reached. Fast play thus shortens the
    // pauses and doubles the speed from 5 to 10, and the time scale comes on top.
    EXPECT_FLOAT_EQ(runState(s.world()).speed, 10);
    EXPECT_FLOAT_EQ(runState(s.world()).pauseTime, 0.02f);
    EXPECT_FLOAT_EQ(runState(s.world()).pauseTime2, 0.08f);
}

TEST(RunController, StopWhileABlockMovesLetsTheMoveEndThenResetsTheBoard) {
    GameSession s;
    s.openLevel(levelFromFile("straight.json"), pushPull(0, 1, true, 1, {2, 5}));
    s.step();
    Editing& editing = addEditing(s);
    GameObject* pusher = unitAt(s, {2, 5});
    GameObject* block = objectAt(s.scene(), board::kTagUnitB, at(2, 6));
    ASSERT_NE(block, nullptr);
    // The collector destroys this block during the test, after which the pointer must not be used.
    // The reference can still be asked and then gives null.
    const ObjectRef blockRef = block->ref();
    s.send("Play");
    EXPECT_FALSE(editing.enabled());
    // Waiting until the block is 0.3 above its cell makes sure that Stop arrives in the middle of
    // the move.
    ASSERT_GE(stepUntil(s, [&] { return block->position().y > at(2, 6).y + 0.3f; }), 0);
    // A stray digit that the reset must clear.
    s.scene().send(s.world().physics().overlapPoint(at(2, 4), board::kGridMask)->gameObject(),
                   "ShowDigits", 9);

    s.send("Stop");
    // The flag stays up while the reset is pending and drops once the board is back, which is what
    // the wait below relies on.
    EXPECT_TRUE(s.logic().stop);
    EXPECT_EQ(stepLabel(s), " ");
    ASSERT_GE(stepUntil(s, [&] { return !s.logic().stop; }), 0);
    EXPECT_EQ(s.sound().count("ServoFinishPlay"), 1) << "the move ended before the reset";
    EXPECT_EQ(s.sound().count("CollectPlay"), 1) << "and the collector took the block";
    EXPECT_EQ(s.scene().get(blockRef), nullptr);

    // The old block was collected, so the one found now must be new and stand exactly in the
    // generator's cell.
    auto blocks = s.scene().findAllWithTag(board::kTagUnitB);
    ASSERT_EQ(blocks.size(), 1u) << "only the generator's fresh block";
    EXPECT_LT(distance(blocks[0]->position().xy(), at(2, 6)), 1e-4f);
    EXPECT_LT(distance(pusher->position().xy(), at(2, 5)), 1e-4f);
    EXPECT_FALSE(pusher->get<Module>()->move);
    // The digit under the module is drawn again by the reset, while the stray 9 one cell below is
    // wiped.
    EXPECT_EQ(digitOn(s, {2, 5}), "1");
    EXPECT_EQ(digitOn(s, {2, 4}), "");
    // Both the bar's count and the collector's rotation would otherwise carry the stopped run's
    // delivery into the next one.
    EXPECT_EQ(s.scene().findWithTag(board::kTagBar)->get<Bar>()->counter1, 0);
    EXPECT_EQ(s.scene().findWithTag(board::kTagCollector)->get<Collector>()->rot, 0);
    EXPECT_TRUE(editing.enabled());
    EXPECT_FALSE(runState(s.world()).onTest);
}

TEST(RunController, StopAfterACollisionResetsOnTheNextFrameAndTheNextRunStartsAtTheTop) {
    RunLog log;
    GameSession s;
    s.openLevel(column(), kCollision);
    s.step();
    Editing& editing = addEditing(s);
    GameObject* pusher = unitAt(s, {2, 2});
    GameObject* pushed = unitAt(s, {2, 3});
    auto* pm = pusher->get<Module>();
    s.send("Play");
    // The reference stays bound to the world's run state, so the checks after Stop see the new
    // values without fetching it again.
    RunState& rs = runState(s.world());
    ASSERT_GE(stepUntil(s, [&] { return rs.error; }), 0);
    // The move can never end by itself now. A Stop that waited for it, as in the test above, would
    // hang, so the reset has to come on the next frame.
    ASSERT_TRUE(rs.onMove) << "the pusher is frozen mid-move";
    // A collision does not set this flag, so it is raised by hand to show that the reset lowers
    // it.
    rs.complete = true;

    s.send("Stop");
    s.step();
    EXPECT_FALSE(s.logic().stop);
    EXPECT_FALSE(rs.error);
    EXPECT_FALSE(rs.complete);
    EXPECT_FALSE(rs.onMove);
    EXPECT_FALSE(rs.onTest);
    EXPECT_TRUE(editing.enabled());
    EXPECT_LT(distance(pushed->position().xy(), at(2, 3)), 1e-4f);
    EXPECT_FALSE(pm->move);
    // The markers travel with the move, so the first one must be back at its stored local position
    // or the next push would start displaced.
    EXPECT_EQ(s.scene().get(pm->marker1)->localPosition(), pm->marker1_pos);
    EXPECT_EQ(s.scene().countWithTag(board::kTagBlockActive), 0u);

    // The log is attached only now, so its first entry belongs to the second run.
    log.attach(s);
    s.send("Play");
    s.step();
    ASSERT_FALSE(log.details.empty());
    EXPECT_EQ(log.details.front(), "A1 [1] P1 M1");
}

TEST(RunController, TutorialStopClearsTheErrorAndLabelButLeavesTheBoard) {
    GameSession s;
    s.openLevel(column(), kCollision);
    s.step();
    GameObject* pushed = unitAt(s, {2, 3});
    s.send("Play");
    RunState& rs = runState(s.world());
    ASSERT_GE(stepUntil(s, [&] { return rs.error; }), 0);
    auto* bar = s.scene().findWithTag(board::kTagBar)->get<Bar>();
    // A made-up count gives TutorialStop something to clear, as no delivery happens on this board.
    bar->counter1 = 3;
    // Position and block count are taken by value before the command, to compare with the board it
    // leaves behind.
    const Vec3 where = pushed->position();
    const std::size_t blocks = s.scene().countWithTag(board::kTagUnitB);

    s.send("TutorialStop");
    // No frame is stepped before these checks: the command does its work at once and leaves
    // nothing for later.
    EXPECT_FALSE(rs.error);
    EXPECT_FALSE(rs.onTest);
    EXPECT_EQ(stepLabel(s), " ");
    EXPECT_FALSE(s.logic().init);
    EXPECT_FALSE(s.logic().stop) << "no reset is pending";
    EXPECT_EQ(bar->counter1, 0);
    EXPECT_EQ(s.sound().count("StopButtonPlay"), 1);
    EXPECT_EQ(pushed->position(), where);
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnitB), blocks);
    s.step();
    // The extra frame would expose a delayed reset. The module was pushed off its cell centre and
    // must still be more than 0.1 away.
    EXPECT_GT(distance(pushed->position().xy(), at(2, 3)), 0.1f) << "nothing put the module back";
}

TEST(RunController, AModuleWhoseNumberIsOutsideOneToNOrTakenNeverActs) {
    struct Case {
        const char* name;
        int first, second;  // order numbers of the modules at (2,2) and (2,3)
    };
    // With two modules the valid numbers are 1 and 2. In 1 and 3 the second is out of range, in 1
    // and 1 it repeats a taken number, and in 0 and 1 the first is too low.
    for (Case c : {Case{"a hole", 1, 3}, Case{"a number twice", 1, 1}, Case{"zero", 0, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> acted;
        GameSession s;
        s.openLevel(column(), pushPull(60, c.first, true, 1, {2, 2}) + "*" +
                                  pushPull(60, c.second, true, 1, {2, 3}));
        s.step();
        GameObject* a = unitAt(s, {2, 2});
        GameObject* b = unitAt(s, {2, 3});
        a->add<Spy>(std::vector<std::string>{"Activate"},
                    [&](const std::string&) { acted.push_back("a"); });
        b->add<Spy>(std::vector<std::string>{"Activate"},
                    [&](const std::string&) { acted.push_back("b"); });
        s.send("Play");
        // Four activations span several cycles, so a module that only joined in a later cycle
        // would show up too.
        ASSERT_GE(stepUntil(
                      s, [&] { return acted.size() == 4; }, 2000),
                  0);
        // The first module runs whenever it carries number 1, also when both do. Only the case
        // with zero hands the run to the second.
        const std::string runs = c.first == 1 ? "a" : "b";
        EXPECT_EQ(acted, std::vector<std::string>(4, runs))
            << "the module numbered 1 runs alone, every cycle";
    }
}

TEST(RunController, RunCommandsWithoutModulesDoNothing) {
    for (const char* command : {"Play", "SpeedPlay", "PlayStep"}) {
        SCOPED_TRACE(command);
        GameSession s;
        s.openLevel(column(), "");
        s.step();
        Editing& editing = addEditing(s);
        s.send(command);
        for (int i = 0; i < 5; ++i) s.step();
        // All three sounds are checked for each command, so a wrong sound is noticed as well as an
        // unwanted one.
        for (const char* sound : {"PlayButtonPlay", "SpeedPlayButtonPlay", "StepPlayButtonPlay"})
            EXPECT_EQ(s.sound().count(sound), 0) << sound;
        EXPECT_FALSE(s.logic().init);
        EXPECT_FALSE(runState(s.world()).onTest);
        EXPECT_TRUE(editing.enabled());
        EXPECT_EQ(s.world().time().timeScale(), 1.0f);
        EXPECT_EQ(s.logic().playMode, 0);
    }
}

namespace {

// The six lit states of the run buttons, as plain objects the test can look at.
struct RunButtons {
    // The order is fixed: play, the three speed stages, single step, stop. lit() writes its digits
    // in this order.
    ObjectRef all[6];
    explicit RunButtons(GameSession& s) {
        Logic& l = s.logic();
        ObjectRef* slots[6] = {&l.playActive,       &l.playSpeedActive, &l.playSpeedActive1,
                               &l.playSpeedActive2, &l.playStepActive,  &l.stopActive};
        // Filling the slots through pointers keeps the array and the Logic fields in step. The
        // references must be set before the command under test is sent.
        for (int i = 0; i < 6; ++i) {
            all[i] =
                s.scene().instantiate(Template{"RunButton" + std::to_string(i), nullptr}).ref();
            *slots[i] = all[i];
        }
    }
    // One digit per button, 1 for lit: "001001" means the second speed stage together with stop.
    std::string lit(GameSession& s) const {
        std::string out;
        for (ObjectRef r : all) out += shown(s, r) ? '1' : '0';
        return out;
    }
};

// What the phase and mode indicators show: "P1 M1" and the like, "!" where not exactly one is.
std::string indicators(GameSession& s) {
    const Logic& l = s.logic();
    // The position of the last lit object is remembered, but it is returned only when the count is
    // one. With both phase indicators lit the count is 2 and the answer is "!".
    auto one = [&](std::initializer_list<ObjectRef> refs) {
        int n = 0, which = 0, i = 0;
        for (ObjectRef r : refs) {
            ++i;
            if (shown(s, r)) ++n, which = i;
        }
        return n == 1 ? std::to_string(which) : std::string("!");
    };
    return "P" + one({l.p1, l.p2}) + " M" + one({l.mode1, l.mode2, l.mode3});
}

}  // namespace

TEST(RunController, PlayAfterFastPlayWaitsTheFullPauseBeforeEveryActivation) {
    std::vector<float> waits;
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    // The spy notes the pause length in force at the moment of activation, not a measured time.
    for (auto* u : s.scene().findAllWithTag(board::kTagUnit))
        u->add<Spy>(std::vector<std::string>{"Activate"},
                    [&](const std::string&) { waits.push_back(runState(s.world()).pauseTime); });
    s.send("SpeedPlay");
    ASSERT_GE(stepUntil(s, [&] { return waits.size() == 2; }), 0);
    EXPECT_FLOAT_EQ(waits.back(), 0.02f);
    s.send("Play");
    // The list is emptied after Play is sent, so only waits from normal play remain. Four of them
    // cover a whole cycle of three and the turn after it.
    waits.clear();
    ASSERT_GE(stepUntil(s, [&] { return waits.size() == 4; }), 0);
    for (float w : waits) EXPECT_FLOAT_EQ(w, 0.3f);
}

TEST(RunController, StopInPhaseTwoShowsPhaseOneAndTheNextRunStartsThere) {
    RunLog log;
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    log.attach(s);
    s.send("Play");
    // Module 2 acts in phase 2 only; stop while it idles in phase 2 with its mode shown.
    ASSERT_GE(stepUntil(s, [&] { return log.details.size() == 5; }), 0);
    ASSERT_EQ(log.details.back(), "A2 [2] P2 M3");
    ASSERT_EQ(indicators(s), "P2 M3");
    s.send("Stop");
    // The indicators change within the command, before the pending reset has run.
    EXPECT_EQ(indicators(s), "P1 M1") << "a stopped machine shows phase 1 and both phases";
    // The new run may only start once the reset is through.
    ASSERT_GE(stepUntil(s, [&] { return !s.logic().stop; }), 0);

    log.events.clear();
    log.details.clear();
    s.send("Play");
    ASSERT_GE(stepUntil(s, [&] { return log.details.size() == 2; }), 0);
    EXPECT_EQ(log.details[0], "A1 [1] P1 M1");
    // Module 2 now appears in phase 1. Had the old phase been kept, this entry would read P2.
    EXPECT_EQ(log.details[1], "A2 [2] P1 M3");
}

TEST(RunController, RunCommandsLightNoButtonWhileAnErrorHolds) {
    for (const char* command : {"Play", "SpeedPlay", "PlayStep"}) {
        SCOPED_TRACE(command);
        GameSession s;
        s.openLevel(column(), kCollision);
        s.step();
        RunButtons buttons(s);
        s.send("Play");
        EXPECT_EQ(buttons.lit(s), "100001") << "play and stop";
        ASSERT_GE(stepUntil(s, [&] { return runState(s.world()).error; }), 0);
        // The faces lit by the first Play are put out by hand, so anything lit afterwards must
        // come from the command under test.
        for (ObjectRef r : buttons.all) s.scene().get(r)->setActive(false);
        s.send(command);
        EXPECT_EQ(buttons.lit(s), "000000");
        // One more frame is stepped in case a button is lit by the update instead of the command.
        s.step();
        EXPECT_EQ(buttons.lit(s), "000000");
    }
}

TEST(RunController, StopShowsBothIndicatorsOfARestingMachineAndNoButton) {
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    RunButtons buttons(s);
    s.send("SpeedPlay");
    s.send("SpeedPlay");
    ASSERT_EQ(buttons.lit(s), "001001");
    // Waiting for phase 2 with mode 3 gives Stop two indicators to change, since a resting machine
    // shows P1 M1.
    ASSERT_GE(stepUntil(s, [&] { return indicators(s) == "P2 M3"; }), 0);
    s.send("Stop");
    EXPECT_EQ(indicators(s), "P1 M1");
    EXPECT_EQ(buttons.lit(s), "000000");
    EXPECT_EQ(s.world().time().timeScale(), 1.0f);
}

TEST(RunController, PlayAndSingleStepAfterFastPlayRunAtNormalSpeed) {
    struct Case {
        int fastPresses;  // 2 leaves the time scale at 2, 3 at 4
        const char* then;
    };
    for (Case c : {Case{2, "PlayStep"}, Case{3, "PlayStep"}, Case{2, "Play"}, Case{3, "Play"}}) {
        SCOPED_TRACE(std::string(c.then) + " after " + std::to_string(c.fastPresses) + " presses");
        GameSession s;
        s.openLevel(column(), kThreeIdle);
        s.step();
        for (int i = 0; i < c.fastPresses; ++i) {
            s.send("SpeedPlay");
            s.step();
        }
        // This confirms that fast play had really raised the scale, or the check for 1 below would
        // pass without meaning anything.
        ASSERT_EQ(s.world().time().timeScale(), c.fastPresses == 2 ? 2.0f : 4.0f);
        s.send(c.then);
        EXPECT_EQ(s.world().time().timeScale(), 1.0f);
        // The speed is reset as well as the time scale: fast play uses 10, normal play 5.
        EXPECT_FLOAT_EQ(runState(s.world()).speed, 5);
    }
}

TEST(RunController, TheBoardReactsGeneratorsFirstThenCollectorsThenCombiners) {
    std::vector<std::string> order;
    GameSession s;
    const std::string combiner = formatCombinerEntry(at(2, 5).x, at(2, 5).y);
    // The combiner stands at (2,5), away from the module at (2,2), and is only there so that the
    // third kind of object exists.
    s.openLevel(column(), pushPull(60, 1, true, 1, {2, 2}) + "*" + combiner);
    s.step();
    for (const char* tag : {board::kTagGenerator, board::kTagCollector, board::kTagCombiner}) {
        GameObject* o = s.scene().findWithTag(tag);
        ASSERT_NE(o, nullptr) << tag;
        // The same three messages are watched on each object, so a message sent to the wrong kind
        // would appear as an extra entry.
        o->add<Spy>(std::vector<std::string>{"Generate", "Collect", "Check"},
                    [&](const std::string& m) { order.push_back(m); });
    }
    s.send("Finished");
    // Sending Finished is enough, with no frame stepped: the reaction runs within the message, in
    // this fixed order.
    EXPECT_EQ(order, (std::vector<std::string>{"Generate", "Collect", "Check"}));
    order.clear();
    s.send("Play");  // the run starts by letting the board react once
    EXPECT_EQ(order, (std::vector<std::string>{"Generate", "Collect", "Check"}));
}

// The tutorials stop a run with TutorialStop and put the modules back with SetCurrent
// themselves; an idle that the error froze must not run on and finish once the board is back.
TEST(RunController, AnIdleFrozenByAnErrorDoesNotFinishAfterTheModulesAreRestored) {
    int finished = 0;
    GameSession s;
    s.openLevel(column(),
                pushPull(60, 1, true, 1, {2, 2}) + "*" + pushPull(60, 2, true, 1, {2, 4}));
    s.step();
    GameObject* idler = unitAt(s, {2, 2});
    auto* m = idler->get<Module>();
    s.send("Play");
    // The timer condition puts the test inside the idle: it has begun and run for over 0.05
    // seconds, but has not finished.
    ASSERT_GE(stepUntil(s, [&] { return m->pause && m->timer > 0.05f; }), 0);
    // A block dropped onto the other module: the error freezes the idler half way.
    s.scene().instantiate(s.pieces().block, toVec3(at(2, 4)), 0);
    s.step();
    // These two checks secure the starting point: the error holds while the idle is still open.
    ASSERT_TRUE(runState(s.world()).error);
    ASSERT_TRUE(m->pause);

    s.send("TutorialStop");
    // TutorialStop leaves the modules alone, so they are restored by this message. It must also
    // end the frozen idle.
    s.scene().sendToTag(board::kTagUnit, "SetCurrent");
    // The dropped block has to go, or it would still touch the second module and raise the error
    // again.
    for (auto* b : s.scene().findAllWithTag(board::kTagUnitB)) s.scene().destroy(*b);
    // The spy goes on after the stop, so it counts only a late finish of the old idle.
    s.logic().gameObject().add<Spy>(std::vector<std::string>{"Finished"},
                                    [&](const std::string&) { ++finished; });
    // A second's worth of frames leaves ample time for the rest of the idle to run out if it were
    // still counting.
    for (int i = 0; i < 60; ++i) s.step();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(m->pause);
    // The module is back in phase 1 and nothing is marked as moving, so a new run can start from a
    // clear state.
    EXPECT_EQ(m->currentPhase, 1);
    EXPECT_FALSE(runState(s.world()).onMove);
}

TEST(RunController, TheStepLabelOnlyEverShowsOrderNumbersOfTheBoard) {
    GameSession s;
    s.openLevel(column(), kThreeIdle);
    s.step();
    std::set<std::string> seen;
    int activations = 0;
    for (auto* u : s.scene().findAllWithTag(board::kTagUnit))
        u->add<Spy>(std::vector<std::string>{"Activate"},
                    [&](const std::string&) { ++activations; });
    s.send("Play");
    ASSERT_GE(stepUntil(s,
                        [&] {
                            // The label is sampled on every check of the condition, so texts shown
                            // between activations are caught too.
                            seen.insert(stepLabel(s));
                            return activations == 7;
                        }),
              0);
    // The empty text is the label without a number. The single space that Stop writes is a
    // different value and must not turn up during a run.
    EXPECT_EQ(seen, (std::set<std::string>{"", "1", "2", "3"}));
}
