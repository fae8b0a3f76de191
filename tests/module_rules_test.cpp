// The rules of the module kinds that a whole run hides: what exactly moves, turns or flips, what
// is let go and where it lands, and what is left alone.
#include <gtest/gtest.h>

#include "cargo/unit_b.hpp"
#include "module_rig.hpp"
#include "modules/mover.hpp"
#include "modules/phase_badge.hpp"
#include "modules/push_pull.hpp"
#include "modules/rotator.hpp"
#include "modules/spinner.hpp"
#include "modules/switcher.hpp"
#include "persistence/data_manager.hpp"

using namespace hm;
using test::entry;
using test::joined;
using test::ModuleRig;

namespace {

// Puts modules and blocks on a small board and checks, after one activation or a started run,
// where the pieces stand, how they are turned and what still hangs on a carrier. A test builds a
// ModuleRig from solution entries, adds blocks by hand, then either calls act, which steps until
// onMove is false, or sends Play, waits for the error flag and ends with stopRun. Landed pieces
// are compared for exact equality with the cell centres returned here, so a carrier that leaves a
// rounding error behind fails a test.
Vec2 cell(int k, int j) {
    return board::latticeCentre(k, j);
}

// Stops the run the way the stop button does and waits for the reset.
void stopRun(ModuleRig& rig) {
    // Stop is only the request; the reset takes frames, and the stop flag falls when it is over.
    // Assertions made straight after the send would look at a board still being put back.
    rig.s.send("Stop");
    test::stepUntil(
        rig.s, [&] { return !rig.s.logic().stop; }, 600);
    // One more frame runs after the flag has dropped, so callers read the board a full step after
    // the reset ended.
    rig.s.step();
}

// ---------------------------------------------------------------------------------------------
// Mover

TEST(Mover, PushShiftsTheWholeLineOneCellAndLetsEveryPieceGoOnItsCell) {
    ModuleRig rig(test::workbench(), joined({entry("Mover", 0, 1, true, 1, 2, 3),
                                             entry("PushPull", 0, 2, true, 1, 2, 7)}));
    // The line has a gap at (2, 5) on purpose: pieces need not touch to be shifted. With the mover
    // on (2, 3), the blocks go from 4 to 5 and from 6 to 7 while the module goes from 7 to 8, all
    // in one activation.
    GameObject& near = rig.block(2, 4, test::sides({1}));
    GameObject& far = rig.block(2, 6, test::sides({2}));
    GameObject& rider = rig.unit(2);
    auto& mover = rig.kind<Mover>(1);

    rig.act(rig.unit(1));

    // Exactly on the cells' centres: a held block is recognised by its exact position.
    EXPECT_EQ(near.position().xy(), cell(2, 5));
    EXPECT_EQ(far.position().xy(), cell(2, 7));
    EXPECT_EQ(rider.position().xy(), cell(2, 8));
    // Pieces travel as children of the marker. One left attached would be dragged along when the
    // marker goes back to its starting place.
    for (GameObject* o : {&near, &far, &rider}) EXPECT_EQ(o->parent(), nullptr);
    // The mover is compared with a tolerance, unlike its load: it is not put down on a cell by
    // this activation.
    EXPECT_LT(distance(rig.unit(1).position().xy(), cell(2, 3)), 1e-4f) << "the mover itself stays";
    EXPECT_EQ(rig.digitOn(2, 7), "") << "the order digit left the cell the module was taken from";
    EXPECT_EQ(rig.digitOn(2, 8), "2");
    // The marker has to be back at its stored local position and empty, or the next activation
    // would start from the wrong place or with an old load.
    EXPECT_EQ(rig.scene().get(mover.pushMarker)->localPosition(), mover.marker1_pos);
    EXPECT_TRUE(rig.scene().get(mover.pushMarker)->children().empty());
    EXPECT_EQ(rig.sounds("ServoMoverPlay"), 1);
    EXPECT_EQ(rig.sounds("ServoFinishPlay"), 0);
    EXPECT_FALSE(rig.run().error);
}

// Its reach is shown from wherever it stands, step or not: taken along the line between its
// steps, it marks only the cells that are ahead of its new place.
TEST(Mover, ShowsItsReachFromWhereverItIsTakenBetweenItsSteps) {
    ModuleRig rig(test::workbench(), joined({entry("Mover", 0, 1, true, 1, 2, 3)}));
    auto& mover = rig.kind<Mover>(1);
    // Counts the push markers whose "reach" child is switched on. A marker that no longer
    // resolves, or one without that child, counts as not shown.
    auto shown = [&] {
        int n = 0;
        for (ObjectRef p : mover.pushMarkers)
            if (GameObject* m = rig.scene().get(p))
                if (GameObject* dot = m->child("reach"); dot && dot->activeSelf()) ++n;
        return n;
    };
    // The markers are updated by stepping, so a few frames pass before the count is read, here and
    // after the move below.
    for (int k = 0; k < 3; ++k) rig.s.step();
    const int fromStart = shown();
    // Placed directly, without any lattice step in between. The workbench column ends at (2, 10),
    // so from (2, 9) just the first of the six markers still has a cell under it.
    rig.unit(1).setPosition(toVec3(cell(2, 9)));
    for (int k = 0; k < 3; ++k) rig.s.step();
    EXPECT_GT(fromStart, 1);
    EXPECT_EQ(shown(), 1) << "one cell of the line is left ahead of (2, 9)";
}

// However the mover is turned: a piece read back through a turned carrier is a hair off the
// cell's centre, and a combiner tells a held block that has been moved by its exact position.
TEST(Mover, TurnedItStillLandsEveryPieceExactlyOnItsCell) {
    std::vector<LevelCell> cells;
    for (int k = 0; k <= 4; ++k)
        for (int j = 3; j <= 9; ++j) cells.push_back({k, j});
    // Turns a computed point into the exact centre of the cell within 0.05 of it. Rotated vectors
    // carry rounding errors of their own, so without this the exact comparison would test the
    // arithmetic of the test. A point near no cell gives (-1, -1).
    auto cellNear = [&](Vec2 p) {
        for (LevelCell c : cells)
            if (distance(cell(c.k, c.j), p) < 0.05f) return cell(c.k, c.j);
        return Vec2{-1, -1};
    };
    for (int rotation : {0, 60, 120, 180, 240, 300}) {
        SCOPED_TRACE(rotation);
        ModuleRig rig(cells, entry("Mover", rotation, 1, true, 1, 2, 6));
        // One cell step in the direction the mover faces. At rotation 0 that is straight up the
        // column: the block starts on (2, 7) and must land on (2, 8).
        const Vec2 facing = rotate({0, board::kCellStep}, static_cast<float>(rotation));
        const Vec2 from = cellNear(cell(2, 6) + facing);
        // Instantiated without the side pattern that rig.block would send, since only the position
        // matters here.
        GameObject& b = rig.scene().instantiate(rig.s.pieces().block, toVec3(from), 0);
        rig.act(rig.unit(1));
        EXPECT_EQ(b.position().xy(), cellNear(from + facing));
    }
}

TEST(Mover, PullShiftsTheLineFromTwoCellsAheadAndLeavesTheNearestCell) {
    ModuleRig rig(test::workbench(), entry("Mover", 0, 1, false, 1, 2, 3));
    // Pulling starts two cells ahead, because a piece on the nearest cell has no room to come
    // closer. The block on (2, 4) therefore stays, and the one on (2, 6) comes to (2, 5).
    GameObject& near = rig.block(2, 4, test::sides({1}));
    GameObject& far = rig.block(2, 6, test::sides({2}));

    rig.act(rig.unit(1));

    EXPECT_EQ(near.position().xy(), cell(2, 4));
    EXPECT_EQ(far.position().xy(), cell(2, 5));
    EXPECT_FALSE(rig.run().error);
}

TEST(Mover, NothingWithinReachMovesNothingAndMakesNoSound) {
    ModuleRig rig(test::workbench(), entry("Mover", 0, 1, true, 1, 2, 3));
    // The mover has six push markers, covering (2, 4) to (2, 9) from here, so this block is the
    // first one out of reach.
    GameObject& beyond = rig.block(2, 10, test::sides({1}));  // seven cells ahead

    rig.act(rig.unit(1));

    EXPECT_EQ(beyond.position().xy(), cell(2, 10));
    EXPECT_EQ(rig.sounds("ServoMoverPlay"), 0);
    EXPECT_FALSE(rig.kind<Mover>(1).pause);
}

TEST(Mover, StoppedMidShiftItLetsItsLoadGoAndPutsItsCarriersBack) {
    // The block runs into the blocked cell while the pusher behind it rides on the carrier.
    std::vector<LevelCell> cells = test::workbench();
    // The cell is handed over as blocked further down, so it must not be listed among the ordinary
    // cells as well.
    std::erase(cells, LevelCell{2, 5});
    ModuleRig rig(
        cells,
        joined({entry("Mover", 0, 1, true, 1, 2, 3), entry("PushPull", 0, 2, true, 1, 2, 6)}),
        {{2, 5}});
    rig.block(2, 4, test::sides({1}));
    auto& mover = rig.kind<Mover>(1);
    GameObject& rider = rig.unit(2);
    // A whole run is started instead of a single activation, because stopping and resetting belong
    // to the run. The block on (2, 4) is pushed into the blocked (2, 5), which raises the error
    // while the module from (2, 6) is still riding.
    rig.s.send("Play");
    test::stepUntil(
        rig.s, [&] { return rig.run().error; }, 600);
    // Checked before going on: if the wait ended without an error, nothing would be frozen and the
    // rest of the test would prove nothing.
    ASSERT_TRUE(rig.run().error);
    ASSERT_EQ(rider.parent(), rig.scene().get(mover.pushMarker)) << "frozen with its load attached";

    stopRun(rig);

    EXPECT_EQ(rider.parent(), nullptr);
    // The module returns to the cell it started from, not to the one it was heading for, and its
    // order digit is back there too.
    EXPECT_EQ(rider.position().xy(), cell(2, 6));
    EXPECT_TRUE(rig.scene().get(mover.pushMarker)->children().empty());
    EXPECT_EQ(rig.scene().get(mover.pushMarker)->localPosition(), mover.marker1_pos);
    EXPECT_EQ(rig.scene().get(mover.pullMarker)->localPosition(), mover.marker2_pos);
    EXPECT_EQ(rig.digitOn(2, 6), "2");
}

TEST(Mover, SelectLightsTheProbesOfItsDirectionThatLieOnTheBoard) {
    // Three cells ahead of it, then the board ends.
    ModuleRig rig(test::workbench(), entry("Mover", 0, 1, true, 1, 2, 7));
    auto& mover = rig.kind<Mover>(1);
    // Gives one flag per probe in list order, so the comparisons tell which probes are lit and not
    // merely how many.
    auto litOf = [&](const std::vector<ObjectRef>& probes) {
        std::vector<bool> out;
        for (ObjectRef p : probes) out.push_back(rig.lit(p));
        return out;
    };
    rig.scene().send(rig.unit(1), "Select");
    // From (2, 7) the cells ahead are (2, 8), (2, 9) and (2, 10), so the first three of six push
    // probes light up.
    EXPECT_EQ(litOf(mover.pushMarkers), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(litOf(mover.pullMarkers), std::vector<bool>(5, false));

    // Switching a selected mover must put out one set and light the other. The pull probes begin
    // two cells ahead, so only those on (2, 9) and (2, 10) are on the board.
    rig.scene().send(rig.unit(1), "Switch");
    EXPECT_EQ(litOf(mover.pushMarkers), std::vector<bool>(6, false));
    EXPECT_EQ(litOf(mover.pullMarkers), (std::vector<bool>{true, true, false, false, false}));

    rig.scene().send(rig.unit(1), "Deselect");
    EXPECT_EQ(litOf(mover.pullMarkers), std::vector<bool>(5, false));
}

// ---------------------------------------------------------------------------------------------
// Rotator

struct SweepCase {
    // The direction also names the case in test output, through PrintTo below.
    bool push;
    LevelCell lands;
    float turn;  // of the block and of the rotator, counter-clockwise positive
};

// GoogleTest finds this overload by argument lookup and prints the word in place of the raw bytes
// of the struct. It has to stay in the same namespace as SweepCase for that.
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << (c.push ? "push" : "pull");
}

class RotatorSweep : public testing::TestWithParam<SweepCase> {};

// A push sweeps clockwise: the block from (2, 7) goes to (3, 7) and both it and the rotator turn
// by -60. A pull takes it to (1, 7) with +60.
TEST_P(RotatorSweep, CarriesTheBlockAheadToTheNextCellTurningItByTheSameStep) {
    const SweepCase c = GetParam();
    ModuleRig rig(test::workbench(), entry("Rotator", 0, 1, c.push, 1, 2, 6));
    GameObject& b = rig.block(2, 7, test::sides({1}));

    rig.act(rig.unit(1));

    EXPECT_EQ(b.position().xy(), cell(c.lands.k, c.lands.j));
    EXPECT_EQ(b.parent(), nullptr);
    // Both sides are normalised because the same orientation can be written as -60 or as 300.
    EXPECT_EQ(normalizeDegrees(b.rotation()), normalizeDegrees(c.turn));
    EXPECT_EQ(normalizeDegrees(rig.unit(1).rotation()), normalizeDegrees(c.turn));
    EXPECT_EQ(rig.sounds("ServoPlay"), 1);
    EXPECT_EQ(rig.sounds("ServoFinishPlay"), 1);
    EXPECT_FALSE(rig.run().error);
}

INSTANTIATE_TEST_SUITE_P(BothWays, RotatorSweep,
                         testing::Values(SweepCase{true, {3, 7}, -60},
                                         SweepCase{false, {1, 7}, 60}));

// A piece read back through the turned carrier can be a hair off its cell's centre (from this
// cell, turning 180 -> 120 or 60 -> 120 is such a case), and a combiner tells a held block that
// has been moved by its exact position.
TEST(Rotator, FromAnyOrientationTheSweptBlockLandsExactlyOnItsCell) {
    std::vector<LevelCell> cells;
    for (int k = 0; k <= 2; ++k)
        for (int j = 4; j <= 8; ++j) cells.push_back({k, j});
    auto cellNear = [&](Vec2 p) {
        for (LevelCell c : cells)
            if (distance(cell(c.k, c.j), p) < 0.05f) return cell(c.k, c.j);
        return Vec2{-1, -1};
    };
    // The rotator stands on (1, 6), and the cells listed above include all six of its neighbours,
    // so every sweep starts and ends on the board.
    const Vec2 centre = cell(1, 6);
    for (bool push : {true, false})
        for (int rotation : {0, 60, 120, 180, 240, 300}) {
            SCOPED_TRACE(std::to_string(rotation) + (push ? " push" : " pull"));
            ModuleRig rig(cells, entry("Rotator", rotation, 1, push, 1, 1, 6));
            // The cell in front of the rotator at a given angle. The angle may leave 0 to 360: a
            // push from 0 asks for -60 and a pull from 300 asks for 360, and the rotation handles
            // both.
            auto ahead = [&](int r) {
                return cellNear(centre + rotate({0, board::kCellStep}, static_cast<float>(r)));
            };
            GameObject& b =
                rig.scene().instantiate(rig.s.pieces().block, toVec3(ahead(rotation)), 0);
            rig.act(rig.unit(1));
            EXPECT_EQ(b.position().xy(), ahead(rotation + (push ? -60 : 60)));
        }
}

TEST(Rotator, TurnsInItsPhaseWithNothingToCarryAndPointsAtEachNeighbourInTurn) {
    ModuleRig rig(test::workbench(), entry("Rotator", 0, 1, true, 1, 2, 6));
    auto& r = rig.kind<Rotator>(1);
    std::vector<LevelCell> pointedAt;
    // The neighbours of (2, 6) in clockwise order from the top, which is the order a pushing
    // rotator has to visit them in.
    const LevelCell ring[] = {{2, 7}, {3, 7}, {3, 6}, {2, 5}, {1, 6}, {1, 7}};
    for (int i = 0; i < 6; ++i) {
        // Read before the activation, so the first entry is the starting direction and the sixth
        // turn only closes the circle. A marker near no neighbour adds nothing, and the lists then
        // differ in length.
        const Vec2 m = rig.scene().get(r.marker1)->position().xy();
        for (LevelCell n : ring)
            if (distance(m, cell(n.k, n.j)) < 0.05f) pointedAt.push_back(n);
        rig.act(rig.unit(1));
    }
    EXPECT_EQ(pointedAt, std::vector<LevelCell>(std::begin(ring), std::end(ring)));
    EXPECT_EQ(normalizeDegrees(rig.unit(1).rotation()), 0.0f);
}

TEST(Rotator, OutOfItsPhaseItNeitherTurnsNorCarries) {
    ModuleRig rig(test::workbench(), entry("Rotator", 0, 1, true, 2, 2, 6));  // phase 1 only
    rig.act(rig.unit(1));
    // The block below is placed in front of the rotator as it stands now, so this turn from 0 to
    // 300 must have happened first.
    ASSERT_EQ(normalizeDegrees(rig.unit(1).rotation()), 300.0f);
    GameObject& b = rig.block(3, 7, test::sides({1}));  // now ahead of it

    rig.act(rig.unit(1));  // phase 2

    EXPECT_EQ(normalizeDegrees(rig.unit(1).rotation()), 300.0f);
    EXPECT_EQ(b.position().xy(), cell(3, 7));
    EXPECT_EQ(b.rotation(), 0.0f);
}

TEST(Rotator, StoppedMidSweepItLetsTheSweptModuleGoAndTurnsBack) {
    // The pusher ahead is swept round onto the spinner's cell.
    ModuleRig rig(test::workbench(), joined({entry("Rotator", 0, 1, true, 1, 2, 6),
                                             entry("PushPull", 0, 2, true, 1, 2, 7),
                                             entry("Spinner", 0, 3, true, 1, 3, 7)}));
    auto& r = rig.kind<Rotator>(1);
    GameObject& swept = rig.unit(2);
    rig.s.send("Play");
    test::stepUntil(
        rig.s, [&] { return rig.run().error; }, 600);
    // The error comes from the module being swept from (2, 7) onto (3, 7), where the spinner
    // already stands. It is needed here to freeze the sweep with the module still attached.
    ASSERT_TRUE(rig.run().error);
    ASSERT_EQ(swept.parent(), rig.scene().get(r.markerGizmo));

    stopRun(rig);

    EXPECT_EQ(swept.parent(), nullptr);
    EXPECT_EQ(swept.position().xy(), cell(2, 7));
    EXPECT_EQ(swept.rotation(), 0.0f);
    // Compared without normalising: the reset has to restore the angle itself, not some equal
    // orientation such as 360.
    EXPECT_EQ(rig.unit(1).rotation(), 0.0f);
    EXPECT_TRUE(rig.scene().get(r.markerGizmo)->children().empty());
}

TEST(Rotator, ShowsItsTurningSenseBeforeItIsEverSelected) {
    ModuleRig rig(test::workbench(), joined({entry("Rotator", 0, 1, true, 1, 2, 6),
                                             entry("Rotator", 0, 2, false, 1, 2, 4)}));
    for (int order : {1, 2}) {
        // Neither rotator has been sent Select, so the arrow must already be right after loading:
        // unmirrored for the pushing one, mirrored for the pulling one.
        auto& r = rig.kind<Rotator>(order);
        EXPECT_EQ(rig.scene().get(r.marker2)->get<SpriteRenderer>()->flipX, !r.push)
            << "order " << order;
    }
}

// ---------------------------------------------------------------------------------------------
// Spinner

struct SpinCase {
    bool push;
    float ahead, behind;  // where the blocks at marker1 and marker2 end up turned
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << (c.push ? "push" : "pull");
}

class SpinnerSpin : public testing::TestWithParam<SpinCase> {};

// A push turns the block on (2, 7) clockwise, from 0 to 300, and a pull turns the one on (2, 5) to
// 60. The other block must keep its angle, and neither may leave its cell.
TEST_P(SpinnerSpin, TurnsOnlyTheBlockOnItsSideInPlace) {
    const SpinCase c = GetParam();
    ModuleRig rig(test::workbench(), entry("Spinner", 0, 1, c.push, 1, 2, 6));
    auto& sp = rig.kind<Spinner>(1);
    GameObject& ahead = rig.block(2, 7, test::sides({1}));
    GameObject& behind = rig.block(2, 5, test::sides({1}));

    // The two messages are sent by hand because act would only return after the spin, and the next
    // checks need the module in the middle of it.
    rig.scene().send(rig.unit(1), "Select");
    rig.scene().send(rig.unit(1), "Activate");
    test::stepUntil(
        rig.s, [&] { return sp.time > 0.4f; }, 600);
    GameObject& spun = c.push ? ahead : behind;
    // The probe's highlight spins along with the block.
    EXPECT_EQ(rig.scene().get(c.push ? sp.marker1 : sp.marker2)->rotation(), spun.rotation());
    // Without this, a spin that had not begun would pass the comparison above with both angles at
    // zero.
    EXPECT_NE(spun.rotation(), 0.0f);
    test::stepUntil(
        rig.s, [&] { return !rig.run().onMove; }, 600);

    EXPECT_EQ(normalizeDegrees(ahead.rotation()), c.ahead);
    EXPECT_EQ(normalizeDegrees(behind.rotation()), c.behind);
    EXPECT_EQ(ahead.position().xy(), cell(2, 7));
    EXPECT_EQ(behind.position().xy(), cell(2, 5));
    // The probes are put upright again.
    EXPECT_EQ(rig.scene().get(sp.marker1)->rotation(), 0.0f);
    EXPECT_EQ(rig.scene().get(sp.marker2)->rotation(), 0.0f);
    EXPECT_EQ(rig.sounds("ServoSpinPlay"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothWays, SpinnerSpin,
                         testing::Values(SpinCase{true, 300, 0}, SpinCase{false, 0, 60}));

TEST(Spinner, MovedByAnotherModuleItSnapsWithAFlatScale) {
    ModuleRig rig(test::workbench(), joined({entry("PushPull", 0, 1, true, 1, 2, 4),
                                             entry("Spinner", 0, 2, true, 1, 2, 5)}));
    // The pusher on (2, 4) shifts the spinner from (2, 5) to (2, 6). The spinner alone ends with a
    // z scale of 0; the pusher that did the moving keeps 1.
    rig.act(rig.unit(1));
    EXPECT_EQ(rig.unit(2).position().xy(), cell(2, 6));
    EXPECT_EQ(rig.unit(2).localScale(), (Vec3{1, 1, 0}));
    EXPECT_EQ(rig.unit(1).localScale(), (Vec3{1, 1, 1}));
}

TEST(Spinner, TurningInPlaceKeepsABlockHeldByACombiner) {
    ModuleRig rig(test::workbench(), entry("Spinner", 0, 1, true, 1, 2, 6));
    GameObject& held = rig.block(2, 7, test::sides({1}));
    // There is no combiner on the board; the tag alone marks the block as held. A spin that let go
    // of its block the way a move does could lose that mark.
    held.setTag(board::kTagUnitA);
    rig.act(rig.unit(1));
    EXPECT_EQ(normalizeDegrees(held.rotation()), 300.0f);
    EXPECT_TRUE(held.hasTag(board::kTagUnitA));
}

TEST(Spinner, ASpunModuleShowsItsOrderAgainAndActsTowardsItsNewNeighbour) {
    ModuleRig rig(test::workbench(), joined({entry("Spinner", 0, 1, true, 1, 2, 6),
                                             entry("PushPull", 0, 2, true, 1, 2, 7)}));
    GameObject& b = rig.block(3, 8, test::sides({1}));  // up and to the right of the pusher
    rig.act(rig.unit(1));
    EXPECT_EQ(normalizeDegrees(rig.unit(2).rotation()), 300.0f);
    EXPECT_EQ(rig.digitOn(2, 7), "2");

    // Turned to 300, the pusher on (2, 7) now faces (3, 8), so its block goes one cell further in
    // that direction, to (4, 8).
    rig.act(rig.unit(2));

    EXPECT_EQ(b.position().xy(), cell(4, 8));
}

// ---------------------------------------------------------------------------------------------
// Switcher

TEST(Switcher, FlipsTheModuleAheadLeavingItsHighlightsAndSnapshotAlone) {
    ModuleRig rig(test::workbench(), joined({entry("Switcher", 0, 1, true, 1, 2, 5),
                                             entry("PushPull", 0, 2, true, 1, 2, 6)}));
    auto& target = rig.kind<PushPull>(2);
    rig.scene().send(rig.unit(2), "Select");  // the player has the pusher selected
    ASSERT_TRUE(rig.lit(target.marker1));

    rig.act(rig.unit(1));

    EXPECT_FALSE(target.push);
    EXPECT_TRUE(rig.shown(target.pullArrow));
    EXPECT_FALSE(rig.shown(target.pushArrow));
    EXPECT_TRUE(target.selected);
    EXPECT_TRUE(rig.lit(target.selection));
    EXPECT_TRUE(rig.lit(target.marker1)) << "its highlights are not refreshed";
    EXPECT_FALSE(rig.lit(target.marker2));
    EXPECT_TRUE(target.currentSwitch) << "the snapshot keeps the player's direction";
    EXPECT_EQ(rig.sounds("SwitchChangePlay"), 1);

    // A second activation flips the direction back, so the switcher toggles and does not force one
    // setting.
    rig.act(rig.unit(1));
    EXPECT_TRUE(target.push);
}

TEST(Switcher, HasNoSwitchOfItsOwn) {
    ModuleRig rig(test::workbench(), entry("Switcher", 0, 1, true, 1, 2, 5));
    auto& sw = rig.kind<Switcher>(1);
    for (const char* message : {"Switch", "Switch2", "GetCurrent"})
        rig.scene().send(rig.unit(1), message);
    // The three messages leave push as loaded, and currentSwitch is still false. The saved entry
    // says False as well, although the module was put down with True.
    EXPECT_TRUE(sw.push);
    EXPECT_FALSE(sw.currentSwitch);
    EXPECT_EQ(rig.s.dataManager().boardSolutionString(), "Switcher;0;1;False;1;6;9");
}

TEST(Switcher, LeavesAFreeBlockAheadAlone) {
    ModuleRig rig(test::workbench(), entry("Switcher", 0, 1, true, 1, 2, 5));
    rig.block(2, 6, test::sides({1}));
    rig.act(rig.unit(1));
    // A block without a module on it is no target, so nothing is remembered and no sound is
    // requested.
    EXPECT_TRUE(rig.kind<Switcher>(1).goToMove.isNull());
    EXPECT_EQ(rig.sounds("SwitchChangePlay"), 0);
}

// ---------------------------------------------------------------------------------------------
// Phase badge

// The badge keeps its corner of the cell, upright, however the module is turned or carried: it
// is placed again after every move of the module, and only then.
TEST(PhaseBadge, FollowsItsModuleWhereverItGoes) {
    ModuleRig rig(test::workbench(), entry("PushPull", 0, 1, true, 2, 2, 5));
    GameObject& unit = rig.unit(1);
    const PhaseBadge& badge = *unit.get<PhaseBadge>();
    GameObject* label = rig.scene().get(badge.label);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->activeInHierarchy()) << "phase mode 2 shows its badge";
    // The expected place is the module's position plus the plain offset, with no rotation applied.
    // That is what keeps the badge in the same corner when the module turns.
    auto expectInPlace = [&](const char* after) {
        const Vec3 want = unit.position() + toVec3(badge.offset);
        EXPECT_NEAR(label->position().x, want.x, 1e-5f) << after;
        EXPECT_NEAR(label->position().y, want.y, 1e-5f) << after;
    };
    expectInPlace("put down");
    unit.setRotation(120);
    rig.s.step();
    expectInPlace("turned");
    unit.setPosition(unit.position() + Vec3{1.38f, 0.8f, 0});
    rig.s.step();
    expectInPlace("moved");
    // Turned in the middle of a frame, by what updates before the badge: placed in that frame.
    struct Turner : Behaviour {
        GameObject* what = nullptr;
        void update() override {
            if (what) what->setRotation(what->rotation() + 60);
            // Cleared after use, so the turn happens in one frame only and the badge cannot catch
            // up on a later one.
            what = nullptr;
        }
    };
    GameObject& first = *rig.scene().objects().front();
    // The helper has to sit on an object created before the module, so that its update comes ahead
    // of the badge's within the same frame.
    ASSERT_LT(first.creationSerial(), unit.creationSerial());
    auto& turner = first.add<Turner>();
    rig.s.step();  // its first frame starts it
    turner.what = &unit;
    rig.s.step();
    expectInPlace("turned in the same frame");
}

}  // namespace
