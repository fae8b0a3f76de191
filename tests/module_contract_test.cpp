/*
 * Pins down what a module on the board must do when messages reach it and while a run plays. The
 * tests open a small board from a solution string, step once so that the modules get their first
 * frame, then send messages to one module or commands such as Play and Stop to the session. They
 * read the results from the Module and Flag components, and from the grid digits, highlights,
 * sound counts and progress bar.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/grid_cell.hpp"
#include "goals/bar.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/solution_string.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Returns null when no unit stands on the cell. The search is by current position, so a module
// that has been pushed away must be reached through a pointer taken earlier.
GameObject* unitAt(GameSession& s, LevelCell c) {
    return objectAt(s.scene(), board::kTagUnit, at(c.k, c.j));
}

std::string digitOn(GameSession& s, LevelCell c) {
    TriggerArea* a = s.world().physics().overlapPoint(at(c.k, c.j), board::kGridMask);
    return a ? a->gameObject().get<GridCell>()->text->text : "<no cell>";
}

// Also false when the object is gone or has no Animator, so a false result alone does not prove
// that the animation exists and is off.
bool startAnim(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    auto* a = o ? o->getInChildren<Animator>() : nullptr;
    return a && a->getBool("StartAnim");
}

// Looks at the object's own active flag and ignores its parents; a removed object counts as
// hidden.
bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeSelf();
}

}  // namespace

TEST(ModuleContract, PhaseModeCyclesOneTwoThreeAndTheOrderRecordFollows) {
    GameSession s;
    s.openLevel(column(), pushPull(60, 1, true, 1, {2, 3}));
    s.step();
    GameObject* u = unitAt(s, {2, 3});
    ASSERT_NE(u, nullptr);
    auto* m = u->get<Module>();
    auto* flag = u->get<Flag>();
    EXPECT_EQ(flag->pMode, 1) << "mirrored on the first frame";

    struct Step {
        int pMode, p1, p2;
    };
    // One send each, starting from mode 1: mode 2 sets p1 alone, mode 3 sets p2 alone, and mode 1
    // sets both.
    for (Step expected : {Step{2, 1, 0}, Step{3, 0, 1}, Step{1, 1, 1}}) {
        s.scene().send(*u, "PhaseMode");
        EXPECT_EQ(m->pMode, expected.pMode);
        EXPECT_EQ(m->p1, expected.p1) << "pMode " << expected.pMode;
        EXPECT_EQ(m->p2, expected.p2) << "pMode " << expected.pMode;
        EXPECT_EQ(flag->pMode, expected.pMode);
    }
    m->pMode = 0;
    m->p1 = m->p2 = 0;
    s.scene().send(*u, "PhaseMode");
    EXPECT_EQ(m->pMode, 1) << "an unset phase mode starts the cycle again";
    EXPECT_EQ(m->p1, 1);
    EXPECT_EQ(m->p2, 1);
}

// One pusher on the straight board carries a block to the collector whenever it acts, so what it
// does in each cycle shows both in its own state and on the progress bar.
struct PhaseGateCase {
    // Mode 2, with p1 set, acts in odd cycles; mode 3, with p2 set, acts in even ones.
    int pMode;
    const char* cycles;  // A: acts, I: idles, for cycles 1 to 6
};

class PhaseGate : public ::testing::TestWithParam<PhaseGateCase> {};

TEST_P(PhaseGate, DecidesInWhichCyclesTheModuleActs) {
    std::string seen;
    GameSession s;
    s.openLevel(levelFromFile("straight.json"), pushPull(0, 1, true, GetParam().pMode, {2, 5}));
    s.step();
    GameObject* u = unitAt(s, {2, 5});
    ASSERT_NE(u, nullptr);
    auto* m = u->get<Module>();
    // Reads move and pause as Activate reaches the spy and adds one letter per cycle. This relies
    // on the module having handled the same message first; the spy joins a unit that already has
    // its Module.
    u->add<Spy>(std::vector<std::string>{"Activate"}, [&](const std::string&) {
        EXPECT_NE(m->move, m->pause) << "an activation either acts or idles";
        seen += m->move ? 'A' : 'I';
    });
    s.send("Play");
    // The seventh activation marks the end of cycle six, so the deliveries and sounds of six full
    // cycles are in. In mode 2 it is an acting one itself, but the run goes no further and both
    // counts must still be three.
    ASSERT_GE(stepUntil(s, [&] { return seen.size() == 7; }), 0);
    EXPECT_EQ(seen.substr(0, 6), GetParam().cycles);
    auto* bar = s.scene().findWithTag(board::kTagBar)->get<Bar>();
    EXPECT_EQ(bar->counter1, 3) << "one block delivered per acting cycle";
    EXPECT_EQ(s.sound().count("ServoPlay"), 3) << "idle cycles move nothing and make no sound";
}

INSTANTIATE_TEST_SUITE_P(ModuleContract, PhaseGate,
                         ::testing::Values(PhaseGateCase{2, "AIAIAI"}, PhaseGateCase{3, "IAIAIA"}),
                         [](const auto& info) {
                             return "PhaseMode" + std::to_string(info.param.pMode);
                         });

TEST(ModuleContract, SwitchTurnsAPusherIntoAPullerAndHighlightsItsPullSide) {
    GameSession s;
    // Both marker points lie on cells: the generator's at (2,6) and the collector's at (2,7).
    s.openLevel(levelFromFile("straight.json"), pushPull(0, 1, true, 1, {2, 5}));
    s.step();
    GameObject* u = unitAt(s, {2, 5});
    ASSERT_NE(u, nullptr);
    auto* m = u->get<Module>();
    s.scene().send(*u, "Select");
    ASSERT_TRUE(startAnim(s, m->marker1));

    s.scene().send(*u, "Switch");
    EXPECT_FALSE(m->push);
    EXPECT_TRUE(shown(s, m->pullArrow));
    EXPECT_FALSE(shown(s, m->pushArrow));
    EXPECT_TRUE(m->selected);
    EXPECT_TRUE(u->get<Flag>()->selected);
    EXPECT_TRUE(startAnim(s, m->selection));
    EXPECT_FALSE(startAnim(s, m->marker1)) << "the push side is no longer lit";
    EXPECT_TRUE(startAnim(s, m->marker2));
    auto* arm = u->get<LineRenderer>();
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->enabled());
    // marker2 lies on the collector's cell (2,7), two steps from the module at (2,5), hence twice
    // kCellStep, less 0.72.
    EXPECT_NEAR(arm->points[1].y, 2 * board::kCellStep - 0.72f, 1e-4f)
        << "the arm reaches for marker2";
}

TEST(ModuleContract, SnapshotTakesTheNearestWholeAngleOnlyWhenItIsAStep) {
    GameSession s;
    s.openLevel(column(), pushPull(0, 1, true, 1, {2, 3}));
    s.step();
    GameObject* u = unitAt(s, {2, 3});
    auto* m = u->get<Module>();
    struct Case {
        float before, angle, after;
    };
    // The angle is rounded to a whole degree and counted from 0 to 360, then taken only if it is a
    // sixty-degree step from 0 to 300. So 60.5 has to round to 60: at 61 it would be no step and
    // the old 0 would stay.
    const Case cases[] = {
        {0, 59.6f, 60},                      // a turn that stopped a hair short
        {120, 359.7f, 120},                  // rounds to 360, which is no step: the old value stays
        {0, -60.2f, 300},                    // negative angles count from 360
        {0, 60.5f, 60},                      // halves go to the even neighbour
        {0, 300.5f, 300},   {240, 30, 240},  // between steps
    };
    for (const Case& c : cases) {
        // Set by hand so that a rejected angle shows as the unchanged old value.
        m->currentRotation = c.before;
        u->setRotation(c.angle);
        s.scene().send(*u, "GetCurrent");
        EXPECT_EQ(m->currentRotation, c.after) << "angle " << c.angle;
    }
}

TEST(ModuleContract, OrderNumberIsTakenOnTheFirstFrame) {
    struct Case {
        const char* name;
        std::function<void(GameSession&, GameObject&)> prepare;
        int expected;
    };
    // Three modules are already loaded, so joining the end means 4. Load followed by SetCounter
    // hands over a number instead, and counter2 = 1 marks a piece outside the order. Each prepare
    // runs before the new unit's first frame, when the number is settled.
    const Case cases[] = {
        {"placed from the palette joins the end", [](GameSession&, GameObject&) {}, 4},
        {"loaded keeps the loader's number",
         [](GameSession& s, GameObject& u) {
             s.scene().send(u, "Load");
             s.scene().send(u, "SetCounter", 2);
         },
         2},
        {"a piece outside the order takes 0",
         [](GameSession&, GameObject& u) { u.get<Flag>()->counter2 = 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession s;
        s.openLevel(column(), pushPull(60, 1, true, 1, {2, 2}) + "*" +
                                  pushPull(60, 2, true, 1, {2, 3}) + "*" +
                                  pushPull(60, 3, true, 1, {2, 4}));
        s.step();
        GameObject& u = s.scene().instantiate(s.pieces().pushPull, toVec3(at(2, 5)), 0);
        u.setName("PushPull");
        c.prepare(s, u);
        s.step();
        EXPECT_EQ(u.get<Flag>()->counter, c.expected);
        EXPECT_EQ(unitAt(s, {2, 3})->get<Flag>()->counter, 2)
            << "loaded modules keep their numbers";
    }
}

TEST(ModuleContract, SetCurrentPutsAPushedModuleBackAsTheSnapshotSays) {
    GameSession s;
    // The pusher at (2,2) moves the puller at (2,3) one cell on, to (2,4).
    s.openLevel(column(),
                pushPull(0, 1, true, 1, {2, 2}) + "*" + pushPull(60, 2, false, 1, {2, 3}));
    s.step();
    // This pointer is used throughout, as the reset is expected to bring the same object back and
    // not a new one.
    GameObject* moved = unitAt(s, {2, 3});
    ASSERT_NE(moved, nullptr);
    auto* m = moved->get<Module>();
    s.send("Play");
    ASSERT_GE(stepUntil(s, [&] { return m->currentPhase == 2; }), 0)
        << "the moved module has had its turn";
    ASSERT_LT(distance(moved->position().xy(), at(2, 4)), 1e-3f);
    EXPECT_EQ(digitOn(s, {2, 3}), "");
    EXPECT_EQ(digitOn(s, {2, 4}), "2") << "the order digit followed the module";
    // What other kinds do to a module during a run: flip its switch, turn it.
    s.scene().send(*moved, "Switch2");
    // Together with the push and the switch, this leaves the module on another cell, at another
    // angle and in the other switch state, so the checks after Stop pass only if those values were
    // restored.
    moved->setRotation(180);

    s.send("Stop");
    // Stop only starts the reset; logic().stop stays set until it is done, and reading the module
    // earlier could catch it half restored.
    ASSERT_GE(stepUntil(s, [&] { return !s.logic().stop; }), 0);
    EXPECT_LT(distance(moved->position().xy(), at(2, 3)), 1e-4f);
    EXPECT_EQ(moved->rotation(), 60.0f);
    EXPECT_FALSE(m->push);
    EXPECT_TRUE(shown(s, m->pullArrow));
    EXPECT_FALSE(shown(s, m->pushArrow));
    EXPECT_EQ(moved->get<Flag>()->counter, 2);
    EXPECT_EQ(digitOn(s, {2, 3}), "2");
    EXPECT_EQ(digitOn(s, {2, 4}), "");
    EXPECT_EQ(m->currentPhase, 1);
    EXPECT_FALSE(m->move);
    EXPECT_FALSE(m->pause);
    EXPECT_EQ(m->timer, 0.0f);
    EXPECT_TRUE(m->playSound);
    EXPECT_FALSE(runState(s.world()).onMove);
    for (auto* a : moved->triggerAreas()) EXPECT_TRUE(a->enabled());
}

TEST(ModuleContract, TwoModulesMeetingRaiseTheErrorOnceAndShowBothHighlightsUntilTheReset) {
    GameSession s;
    // The pusher at (2,2) pushes the module at (2,3) onto the one at (2,4).
    s.openLevel(column(), pushPull(0, 1, true, 1, {2, 2}) + "*" + pushPull(60, 2, true, 1, {2, 3}) +
                              "*" + pushPull(60, 3, true, 1, {2, 4}));
    s.step();
    GameObject* pusher = unitAt(s, {2, 2});
    GameObject* pushed = unitAt(s, {2, 3});
    GameObject* standing = unitAt(s, {2, 4});
    s.send("Play");
    RunState& rs = runState(s.world());
    ASSERT_GE(stepUntil(s, [&] { return rs.error; }), 0);
    // A copy, since rs is a live reference: comparing firstError.frame with itself later would
    // prove nothing.
    const ErrorReport first = rs.firstError;
    EXPECT_EQ(first.reporterTag, "Unit");
    EXPECT_EQ(first.otherTag, "Unit");
    EXPECT_TRUE(shown(s, pushed->get<Module>()->blockAnim));
    EXPECT_TRUE(shown(s, standing->get<Module>()->blockAnim));
    EXPECT_FALSE(shown(s, pusher->get<Module>()->blockAnim)) << "only the two that met";
    for (auto* u : {pusher, pushed, standing}) EXPECT_FALSE(u->get<Module>()->selected);
    EXPECT_EQ(s.scene().countWithTag(board::kTagBlockActive), 2u);
    EXPECT_EQ(s.sound().count("ErrorPlay"), 2) << "each of the two reports the meeting";
    // Time keeps running at normal speed, so the standstill checked below comes from the modules
    // themselves and not from a stopped clock.
    EXPECT_EQ(s.world().time().timeScale(), 1.0f);

    // The thirty further frames would show a module that creeps on as well as an error raised
    // again while the two still touch.
    const Vec3 frozenAt = pushed->position();
    for (int i = 0; i < 30; ++i) s.step();
    EXPECT_EQ(pushed->position(), frozenAt) << "every module freezes";
    EXPECT_EQ(rs.firstError.frame, first.frame) << "raised once, not again on later frames";

    s.send("Stop");
    s.step();
    EXPECT_FALSE(rs.error);
    EXPECT_FALSE(shown(s, pushed->get<Module>()->blockAnim));
    EXPECT_FALSE(shown(s, standing->get<Module>()->blockAnim));
    EXPECT_EQ(s.scene().countWithTag(board::kTagBlockActive), 0u);
}
