// Scenario tests of the game band: the real game, driven headless by the pointer at world
// points, with the panels, the palette and the dispatcher as a player meets them.
#include <gtest/gtest.h>

#include "band_support.hpp"
#include "cargo/combiner.hpp"
#include "editing/board_edit.hpp"
#include "editing/drop.hpp"
#include "goals/lev_units_anim.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/message_tap.hpp"
#include "presentation/cam.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// A release point that lies over no cell: a module let go here is destroyed with DeletePlay and
// does not snap to a neighbouring cell.
const Vec2 kOffBoard{0.9f, 16.5f};

// Builds a saved arrangement of four push-pull modules in which the module on cell (k,7) has order
// k, with "*" between the entries. Since column and order start out equal, a test can read from an
// order list which module got which number. The third argument is the push or pull state that
// RP_icon flips.
std::string fourInARow() {
    return pushPull(0, 1, true, 1, {1, 7}) + "*" + pushPull(0, 2, true, 1, {2, 7}) + "*" +
           pushPull(0, 3, true, 1, {3, 7}) + "*" + pushPull(0, 4, true, 1, {4, 7});
}

// Orders of the modules standing on cells (1,7), (2,7), (3,7), (4,7).
std::vector<int> orders(const BandGame& g) {
    // An empty cell yields -1, so the list keeps four places and shows where a module is gone: {1,
    // -1, 2, 3} means that (2,7) is empty and the two modules after it have moved up by one.
    std::vector<int> out;
    for (int k = 1; k <= 4; ++k) out.push_back(g.order(at(k, 7)));
    return out;
}

}  // namespace

// ---- placing from the palette ----

TEST(Placing, APressOnAnIconThatDoesNotMoveCreatesNothingAndPlaysNothing) {
    // A module comes out of the palette once the pointer moves, not on the press itself. Creating
    // it on the press would raise the count here or play DragPlay.
    BandGame g(bandBoard());
    g.tap(g.where("PushPull_icon"));
    EXPECT_EQ(g.moduleCount(), 0u);
    for (const char* s : {"DragPlay", "DropPlay", "DeletePlay"}) EXPECT_EQ(g.sound(s), 0) << s;
}

TEST(Placing, ADropAwayFromTheBoardThrowsTheModuleAwayAndTakesNoCell) {
    BandGame g(bandBoard());
    // Counted before the drag because a taken cell swaps its free tag for the used one. An equal
    // count afterwards shows that no cell was left marked as taken by a module that no longer
    // exists.
    const std::size_t freeCells = g.scene().countWithTag(board::kTagGridCell);
    g.place("PushPull_icon", kOffBoard);
    EXPECT_EQ(g.moduleCount(), 0u);
    EXPECT_EQ(g.scene().countWithTag(board::kTagGridCell), freeCells);
    // The drag did begin, so its sound is heard once. The throw-away then sounds as a deletion and
    // not as a drop.
    EXPECT_EQ(g.sound("DragPlay"), 1);
    EXPECT_EQ(g.sound("DeletePlay"), 1);
    EXPECT_EQ(g.sound("DropPlay"), 0);
}

// The two offsets lie on either side of the halfway point between the cells: 0.7 above (2,7) is
// still nearer to (2,7), while 0.9 is already nearer to (2,8).
TEST(Placing, AReleaseBetweenTwoCellsTakesTheNearerOne) {
    const struct {
        float above;  // how far above the centre of (2,7) the module is let go, towards (2,8)
        Vec2 expected;
    } cases[] = {{0.7f, at(2, 7)}, {0.9f, at(2, 8)}};
    for (const auto& c : cases) {
        // Each case gets its own game, so the count of one module below is not disturbed by the
        // case before.
        BandGame g(bandBoard());
        g.place("PushPull_icon", at(2, 7) + Vec2{0, c.above});
        EXPECT_NE(g.module(c.expected), nullptr) << c.above;
        EXPECT_EQ(g.moduleCount(), 1u);
        // A taken cell differs from a free one in both tag and layer, and the two must change
        // together. The grid mask also covers the used layer, otherwise this lookup would find
        // nothing once the module stands there.
        GameObject* cell = cellUnder(g.s->world(), c.expected, board::kGridMask);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->hasTag(board::kTagUsedGridCell));
        EXPECT_EQ(cell->layer(), board::kUsedGridLayer);
    }
}

TEST(Placing, AtEqualDistancesTheCellTheQueryFoundFirstIsChosen) {
    World w;
    std::vector<TriggerArea*> cells;
    // The cell at x = 2 is deliberately listed before the one at x = 0, so that list order and
    // coordinate order disagree and the tie below shows which of them decides.
    for (float x : {2.0f, 0.0f}) {
        GameObject& c = w.scene().instantiate(Template{"GridCell",
                                                       [](GameObject& o) {
                                                           o.setTag(board::kTagGridCell);
                                                           o.add<TriggerArea>().setCircle(0.5f);
                                                       }},
                                              {x, 0, 0});
        cells.push_back(c.triggerAreas()[0]);
    }
    // From x = 1 both cells are 1 away and the first in the list stays chosen, so a later cell
    // must be strictly nearer to replace it. From x = 0.9 the distances are 1.1 and 0.9, and the
    // second cell wins. An empty list gives null.
    EXPECT_EQ(chooseCell(cells, {1.0f, 0}), cells[0]);
    EXPECT_EQ(chooseCell(cells, {0.9f, 0}), cells[1]);
    EXPECT_EQ(chooseCell({}, {1.0f, 0}), nullptr);
}

// A drop on a free cell does several things at once: it numbers the module after the existing
// ones, moves the selection to it, opens the module panel, writes the number on the panel and on
// the cell, and recounts the budget. The second drop also has to deselect the first module.
TEST(Placing, ANewModuleComesLastInTheOrderAndIsSelectedWithTheModulePanelOpen) {
    BandGame g(bandBoard());
    g.place("PushPull_icon", at(1, 7));
    g.place("PushPull_icon", at(2, 7));
    EXPECT_EQ(g.order(at(1, 7)), 1);
    EXPECT_EQ(g.order(at(2, 7)), 2);
    EXPECT_TRUE(g.unitMenuActive());
    // The menu parameter is 1 while the module panel is in and 2 after it has closed, as the tests
    // that close it expect.
    EXPECT_EQ(g.playMenuParam(), 1);
    EXPECT_EQ(g.buttons().unit, g.module(at(2, 7))->ref());
    EXPECT_TRUE(g.module(at(2, 7))->get<Module>()->selected);
    EXPECT_FALSE(g.module(at(1, 7))->get<Module>()->selected);
    EXPECT_EQ(g.scene().find("ordedDigits")->get<TextLabel>()->text, "2");
    GameObject* cell = cellUnder(g.s->world(), at(2, 7), board::kGridMask);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->findDescendant("orderDigit")->get<TextLabel>()->text, "2")
        << "the cell shows the number";
    // BarTop is false while the module panel is open. Closing the panel with OK_icon sets it to
    // true.
    EXPECT_FALSE(g.scene().find("Bars")->get<Animator>()->getBool("BarTop"));
    EXPECT_EQ(g.sound("DropPlay"), 2);
    EXPECT_EQ(g.s->levelUnits().currentUnits, 5) << "budget 7, two modules";
}

// A combiner takes a cell as a module does, but stays outside the numbering: its counter is 0, it
// is not among the counted modules, and dropping it opens no panel.
TEST(Placing, APlacedCombinerIsNeitherSelectedNorNumbered) {
    LevelDescription d = bandBoard();
    d.Combiner = true;
    BandGame g(d);
    // The first letter is U+0421, which looks like a Latin C but compares unequal to it. Keep the
    // escape: retyped with a Latin C, the name finds neither the icon nor its template.
    ASSERT_NE(g.scene().find("\u0421ombiner_icon"), nullptr)
        << "the icon carries the Cyrillic name";
    g.place("\u0421ombiner_icon", at(2, 8));
    GameObject* c = objectAt(g.scene(), board::kTagCombiner, at(2, 8));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "Combiner");
    EXPECT_EQ(c->get<Flag>()->counter, 0);
    EXPECT_FALSE(g.unitMenuActive());
    EXPECT_EQ(g.moduleCount(), 0u);
    const Drop& drop = *g.scene().findWithTag(board::kTagMainCamera)->get<Drop>();
    EXPECT_EQ(drop.templateFor("Combiner_icon", nullptr), nullptr) << "a Latin C is another name";
}

// A kind that is not offered leaves an "empty" placeholder in view instead of its icon. Here two
// kinds are offered, so two placeholders (1 and 4) are hidden, and the other four are shown for
// the four kinds left out.
TEST(Placing, ThePaletteShowsOnlyTheKindsTheLevelOffers) {
    LevelDescription d = bandBoard();
    d.Rotator = true;
    BandGame g(d);
    EXPECT_NE(g.scene().find("PushPull_icon"), nullptr);
    EXPECT_NE(g.scene().find("Rotator_icon"), nullptr);
    for (const char* hidden :
         {"Mover_icon", "Spinner_icon", "Switcher_icon", "\u0421ombiner_icon", "empty1", "empty4"})
        EXPECT_EQ(g.scene().find(hidden), nullptr) << hidden;
    for (const char* shown : {"empty2", "empty3", "empty5", "empty6"})
        EXPECT_NE(g.scene().find(shown), nullptr) << shown;
    g.place("Rotator_icon", at(2, 8));
    ASSERT_NE(g.module(at(2, 8)), nullptr);
    EXPECT_EQ(g.module(at(2, 8))->name(), "Rotator");
}

// ---- selecting and dragging ----

TEST(Dragging, ATapSelectsOneModuleAndOpensTheModulePanel) {
    // Loading an arrangement selects nothing, so the first tap is what opens the panel. The second
    // tap goes straight to another module while the panel is open: the selection moves over and
    // unitCounter follows to that module's order, 1.
    BandGame g(bandBoard(), fourInARow());
    g.tap(at(3, 7));
    EXPECT_TRUE(g.unitMenuActive());
    EXPECT_EQ(g.buttons().unit, g.module(at(3, 7))->ref());
    EXPECT_EQ(g.sound("SelectPlay"), 1);
    g.tap(at(1, 7));
    EXPECT_TRUE(g.module(at(1, 7))->get<Module>()->selected);
    EXPECT_FALSE(g.module(at(3, 7))->get<Module>()->selected) << "one module is selected at a time";
    EXPECT_EQ(g.buttons().unitCounter, 1);
}

// Leaving the board closes the gap in the numbering: 1, 2, 3, 4 without 2 becomes 1, 2, 3, so the
// modules on (3,7) and (4,7) each drop by one. The budget of 7 had 3 left and now has 4. The saved
// board must carry the new numbers too, or a reload would bring back the gap.
TEST(Dragging, DraggingModuleTwoOfFourOffTheBoardClosesUpTheOrderAndFreesItsCell) {
    BandGame g(bandBoard(), fourInARow());
    g.drag(at(2, 7), kOffBoard);
    EXPECT_EQ(g.moduleCount(), 3u);
    EXPECT_EQ(orders(g), (std::vector<int>{1, -1, 2, 3}));
    EXPECT_TRUE(cellUnder(g.s->world(), at(2, 7), board::kGridMask)->hasTag(board::kTagGridCell));
    EXPECT_EQ(g.sound("DeletePlay"), 1);
    EXPECT_EQ(g.s->levelUnits().currentUnits, 4);
    EXPECT_EQ(g.board(), pushPull(0, 1, true, 1, {1, 7}) + "*" + pushPull(0, 2, true, 1, {3, 7}) +
                             "*" + pushPull(0, 3, true, 1, {4, 7}));
}

// The panel acts on the selected module, so it has to close when that module is destroyed.
// Otherwise its buttons would refer to an object that is gone.
TEST(Dragging, DraggingTheSelectedModuleOffTheBoardClosesThePanel) {
    BandGame g(bandBoard(), fourInARow());
    g.tap(at(2, 7));
    ASSERT_TRUE(g.unitMenuActive());
    g.drag(at(2, 7), kOffBoard);
    EXPECT_FALSE(g.unitMenuActive());
    EXPECT_EQ(g.playMenuParam(), 2);
}

TEST(Dragging, ADragBackOntoItsOwnCellChangesNothingAndSelectsTheModule) {
    BandGame g(bandBoard(), fourInARow());
    const std::string before = g.board();
    const long long f = g.now();
    // The pointer first moves 0.6 both ways, which makes the press a drag, and then returns to 0.1
    // from the centre, so the release falls on the cell it came from. The events are queued in
    // advance and settle(40) plays them out.
    g.s->headless().add({f, PointerEvent::Kind::Down, at(2, 7), true});
    g.s->headless().add({f + 2, PointerEvent::Kind::Move, at(2, 7) + Vec2{0.6f, 0.6f}, true});
    g.s->headless().add({f + 4, PointerEvent::Kind::Move, at(2, 7) + Vec2{0.1f, 0}, true});
    g.s->headless().add({f + 6, PointerEvent::Kind::Up, at(2, 7) + Vec2{0.1f, 0}, true});
    g.settle(40);
    EXPECT_EQ(g.board(), before);
    EXPECT_TRUE(g.module(at(2, 7))->get<Module>()->selected);
    EXPECT_EQ(g.sound("DropPlay"), 1);
    EXPECT_EQ(g.sound("SelectPlay"), 0) << "a drop selects without the select sound";
}

// A move between cells is not a removal and a new placement: the module keeps order 2 instead of
// becoming the last, while the old cell is freed and the new one is marked as used.
TEST(Dragging, DraggingToAnotherFreeCellMovesTheModuleKeepingItsNumber) {
    BandGame g(bandBoard(), fourInARow());
    g.drag(at(2, 7), at(2, 9));
    EXPECT_EQ(g.module(at(2, 7)), nullptr);
    EXPECT_EQ(g.order(at(2, 9)), 2);
    EXPECT_TRUE(cellUnder(g.s->world(), at(2, 7), board::kGridMask)->hasTag(board::kTagGridCell));
    EXPECT_TRUE(
        cellUnder(g.s->world(), at(2, 9), board::kGridMask)->hasTag(board::kTagUsedGridCell));
}

// Covers a module lifted from its cell and one fresh from the palette. The run starts while the
// pointer is still down: the first module must return to its cell, the second must vanish, and
// after the stop both cases show the same four modules.
TEST(Dragging, AModuleInTheHandWhenARunStartsGoesBackToItsCell) {
    for (bool fromPalette : {false, true}) {
        BandGame g(bandBoard(), fourInARow());
        const std::string before = g.board();
        const Vec2 from = fromPalette ? g.where("PushPull_icon") : at(2, 7);
        const long long f = g.now();
        g.s->headless().add({f, PointerEvent::Kind::Down, from, true});
        g.s->headless().add({f + 2, PointerEvent::Kind::Move, from + Vec2{1.0f, 1.0f}, true});
        g.settle(4);
        // The run is started by a message to the camera because the single pointer is still
        // holding the module and cannot tap Play.
        g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "Press",
                       std::string("Play1_icon"));
        ASSERT_TRUE(runState(g.s->world()).onTest);
        // This release comes after the run has started. It must not count as a drop, which would
        // place the module or throw it away.
        g.s->headless().add({g.now(), PointerEvent::Kind::Up, from + Vec2{1.0f, 1.0f}, true});
        g.settle(10);
        g.press("Stop_icon");
        g.settle(60);
        EXPECT_EQ(g.board(), before) << (fromPalette ? "palette" : "board");
        EXPECT_EQ(g.moduleCount(), 4u);
        EXPECT_TRUE(
            cellUnder(g.s->world(), at(2, 7), board::kGridMask)->hasTag(board::kTagUsedGridCell));
    }
}

// ---- the module panel ----

TEST(ModulePanel, ReorderingSwapsWithTheNeighbourAndWrapsAround) {
    // Two numbers trade places and the others stay. Raising 2 gives it 3 and gives the old 3 the
    // number 2, hence {1, 3, 2, 4}. Raising 4 wraps to 1 and the old 1 becomes 4, hence {4, 2, 3,
    // 1}, rather than every number shifting by one.
    const struct {
        int selected;
        const char* control;
        std::vector<int> expected;  // orders of the modules that started as 1, 2, 3, 4
    } cases[] = {
        {2, "OrderUp_icon", {1, 3, 2, 4}},
        {4, "OrderUp_icon", {4, 2, 3, 1}},
        {3, "OrderDown_icon", {1, 3, 2, 4}},
        {1, "OrderDown_icon", {4, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        BandGame g(bandBoard(), fourInARow());
        g.tap(at(c.selected, 7));
        g.press(c.control);
        EXPECT_EQ(orders(g), c.expected) << c.control << " on " << c.selected;
        EXPECT_EQ(g.sound("OrderChangePlay"), 1);
        // The list is indexed by starting position, so selected - 1 picks the number that the
        // chosen module has after the swap. The panel must show that one.
        EXPECT_EQ(g.scene().find("ordedDigits")->get<TextLabel>()->text,
                  std::to_string(c.expected[static_cast<std::size_t>(c.selected - 1)]));
        // The entries are expected in the order of the cells (1,7) to (4,7), with just the numbers
        // changed: reordering rewrites the number inside each entry and does not sort the entries
        // by it.
        std::string expected;
        for (int k = 1; k <= 4; ++k)
            expected += (k > 1 ? "*" : "") +
                        pushPull(0, c.expected[static_cast<std::size_t>(k - 1)], true, 1, {k, 7});
        EXPECT_EQ(g.board(), expected) << "every snapshot holds its new number";
    }
}

// With one module the wrap-around leads back to the module itself, so the swap must leave 1 and
// not produce 0 or 2.
TEST(ModulePanel, ASingleModuleKeepsNumberOneWhicheverWayItIsReordered) {
    for (const char* control : {"OrderUp_icon", "OrderDown_icon"}) {
        BandGame g(bandBoard(), pushPull(0, 1, true, 1, {2, 7}));
        g.tap(at(2, 7));
        g.press(control);
        EXPECT_EQ(g.order(at(2, 7)), 1) << control;
    }
}

TEST(ModulePanel, TurningSnapsToExactStepsAndSixTurnsComeBackToZero) {
    BandGame g(bandBoard(), pushPull(0, 1, true, 1, {2, 8}));
    g.tap(at(2, 8));
    // The reference is held across seven presses, which works because turning changes this same
    // Module object and does not replace it.
    Module& m = *g.module(at(2, 8))->get<Module>();
    g.press("RotateLeft_icon");
    // Angles are compared without tolerance, so a turn has to end on the exact step. Rounding left
    // over from an animation would fail here.
    EXPECT_EQ(m.gameObject().rotation(), 60.0f);
    EXPECT_EQ(m.currentRotation, 60.0f);
    for (int i = 0; i < 5; ++i) g.press("RotateLeft_icon");
    // One turn and five more make 6 x 60 = 360, which must be stored as 0. A right turn from 0
    // then gives 300 and not -60, so the angle stays within 0 to 300.
    EXPECT_EQ(m.currentRotation, 0.0f);
    g.press("RotateRight_icon");
    EXPECT_EQ(m.currentRotation, 300.0f);
    EXPECT_EQ(g.sound("RotateButtonPlay"), 7);
}

// The switch changes the saved entry at once, with no need to close the panel first. Its third
// argument goes from true to false and the rest stays the same.
TEST(ModulePanel, SwitchFlipsPushAndPullIntoTheSnapshot) {
    BandGame g(bandBoard(), pushPull(0, 1, true, 1, {2, 8}));
    g.tap(at(2, 8));
    g.press("RP_icon");
    EXPECT_EQ(g.board(), pushPull(0, 1, false, 1, {2, 8}));
    EXPECT_EQ(g.sound("SwitchChangePlay"), 1);
}

TEST(ModulePanel, ThePhaseModeIndicatorCyclesInStepWithTheModule) {
    // Level 20 is the first on which the phase-mode control can be used.
    BandGame g(bandBoard(20), pushPull(0, 1, true, 1, {2, 8}));
    g.tap(at(2, 8));
    const char* indicator[] = {"mode1", "mode2", "mode3"};
    // The mode starts at 1, so three presses give 2, 3 and again 1. After each press exactly one
    // indicator may be found, the one whose number equals the module's pMode.
    for (int expected : {2, 3, 1}) {
        g.press("PhaseModeP1P2");
        EXPECT_EQ(g.module(at(2, 8))->get<Flag>()->pMode, expected);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(g.scene().find(indicator[k - 1]) != nullptr, k == expected)
                << indicator[k - 1];
    }
    EXPECT_EQ(g.sound("pModePlay"), 3);
}

TEST(ModulePanel, PhaseModeIsLockedBelowLevelTwenty) {
    // The two levels on either side of the limit. On 19 both lockers are shown and the control
    // cannot be found by name; on 20 it is the other way round.
    for (int level : {19, 20}) {
        BandGame g(bandBoard(level), pushPull(0, 1, true, 1, {2, 8}));
        g.tap(at(2, 8));
        const bool locked = level < 20;
        EXPECT_EQ(g.scene().find("locker") != nullptr, locked) << level;
        EXPECT_EQ(g.scene().find("locker2") != nullptr, locked) << level;
        // The control cannot be looked up while locked, so the test taps a fixed point. The same
        // tap changes the mode on level 20, which proves that the point is right and that on 19
        // the lock is what stops it.
        const Vec2 control{6.6f, 4.3f};  // where the phase-mode control stands
        EXPECT_EQ(g.scene().find("PhaseModeP1P2") != nullptr, !locked) << level;
        g.tap(control);
        EXPECT_EQ(g.module(at(2, 8))->get<Flag>()->pMode, locked ? 1 : 2) << level;
        EXPECT_EQ(g.sound("pModePlay"), locked ? 0 : 1) << level;
    }
}

// Trashing has the same result as dragging the module off the board: the cell is freed, the later
// numbers move up, one budget unit returns and the panel closes.
TEST(ModulePanel, TrashRemovesModuleTwoOfFourRenumbersClosesThePanelAndRecounts) {
    BandGame g(bandBoard(), fourInARow());
    g.tap(at(2, 7));
    g.press("Trash_icon");
    EXPECT_EQ(orders(g), (std::vector<int>{1, -1, 2, 3}));
    EXPECT_FALSE(g.unitMenuActive());
    EXPECT_EQ(g.playMenuParam(), 2);
    EXPECT_TRUE(cellUnder(g.s->world(), at(2, 7), board::kGridMask)->hasTag(board::kTagGridCell));
    EXPECT_EQ(g.s->levelUnits().currentUnits, 4);
    EXPECT_EQ(g.sound("DeletePlay"), 1);
}

// The combiner can be selected with a tap, so the whole panel is within reach and each command has
// to turn it down by itself, without changing the board or playing a sound.
TEST(ModulePanel, TheCombinerRefusesTurnsSwitchesPhaseAndOrderButCanBeTrashed) {
    LevelDescription d = bandBoard(20);
    d.Combiner = true;
    const std::string arrangement =
        fourInARow() + "*" + formatCombinerEntry(at(2, 8).x, at(2, 8).y);
    for (const char* control : {"RotateLeft_icon", "RotateRight_icon", "RP_icon", "PhaseModeP1P2",
                                "OrderUp_icon", "OrderDown_icon"}) {
        BandGame g(d, arrangement);
        g.tap(at(2, 8));
        ASSERT_TRUE(g.unitMenuActive()) << "a tap selects the combiner too";
        const std::string before = g.board();
        // Recording begins after the selecting tap, so the sound of the selection is not mistaken
        // for one made by the refused command.
        MessageTap tap(g.scene());
        g.press(control);
        EXPECT_EQ(g.board(), before) << control;
        for (const auto& m : tap.sent())
            EXPECT_NE(m.targetTag, board::kTagSoundManager) << control << " " << m.message;
    }
    BandGame g(d, arrangement);
    g.tap(at(2, 8));
    g.press("Trash_icon");
    EXPECT_EQ(g.scene().countWithTag(board::kTagCombiner), 0u);
    // The combiner holds no number, so removing it must not renumber the modules.
    EXPECT_EQ(orders(g), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(cellUnder(g.s->world(), at(2, 8), board::kGridMask)->hasTag(board::kTagGridCell));
}

// The help window stands at another height in the same world, and the camera travels there and
// back. Closing has to do both things: remove the window and return the camera to the game.
TEST(ModulePanel, HelpOpensTheWindowOfTheModuleKindAndClosingReturnsToTheGame) {
    BandGame g(bandBoard(), pushPull(0, 1, true, 1, {2, 8}));
    g.tap(at(2, 8));
    g.press("Quest_icon");
    EXPECT_NE(g.scene().find("PushPullTip"), nullptr);
    EXPECT_EQ(g.s->world().camera().position.y, kWindowsY);
    EXPECT_EQ(g.sound("OptionsPlay"), 1);
    g.press("CloseTip");
    EXPECT_EQ(g.scene().find("PushPullTip"), nullptr);
    EXPECT_EQ(g.s->world().camera().position.y, kGameY);
}

// ---- versions, copy and paste, clear ----

TEST(BoardCommands, EachVersionKeepsItsOwnArrangement) {
    BandGame g(bandBoard());
    g.place("PushPull_icon", at(1, 7));
    // Closing the module panel brings the play panel back, and OpenA and OpenB can be tapped only
    // while that one is in view.
    g.press("OK_icon");
    EXPECT_TRUE(g.scene().find("Bars")->get<Animator>()->getBool("BarTop"));
    EXPECT_EQ(g.playMenuParam(), 2);
    EXPECT_FALSE(g.unitMenuActive());
    const std::string a = g.board();
    g.press("OpenB");
    EXPECT_EQ(g.board(), "");
    g.place("PushPull_icon", at(4, 9));
    g.place("PushPull_icon", at(3, 9));
    g.press("OK_icon");
    const std::string b = g.board();
    g.press("OpenA");
    EXPECT_EQ(g.board(), a);
    g.press("OpenB");
    EXPECT_EQ(g.board(), b);
    EXPECT_EQ(g.sound("PartChangePlay"), 3);
    // The budget is counted for the version on show: version B holds two modules, so 5 of 7 are
    // left, whatever stands in version A.
    EXPECT_EQ(g.s->levelUnits().currentUnits, 5);
}

// One control has two states: the first press copies and turns it into paste, the next one pastes
// and turns it back into copy. The copied arrangement has to survive the change of version in
// between.
TEST(BoardCommands, CopyThenPastePutsTheCopiedArrangementOnAnotherVersion) {
    BandGame g(bandBoard(50), fourInARow());
    const std::string a = g.board();
    g.press("CopyPaste");
    EXPECT_NE(g.scene().find("paste"), nullptr) << "the control now offers to paste";
    g.press("OpenB");
    ASSERT_EQ(g.board(), "");
    g.press("CopyPaste");
    EXPECT_EQ(g.board(), a);
    EXPECT_NE(g.scene().find("copy"), nullptr);
}

TEST(BoardCommands, CopyAndPasteAreOfferedFromLevelFortySevenOn) {
    // The last level without the control and the first one with it.
    for (int level : {46, 47}) {
        BandGame g(bandBoard(level));
        EXPECT_EQ(g.scene().find("CopyPaste") != nullptr, level > 46) << level;
    }
}

TEST(BoardCommands, ClearTakesEveryModuleAndCombinerOffAndFreesTheirCells) {
    LevelDescription d = bandBoard();
    d.Combiner = true;
    BandGame g(d, fourInARow() + "*" + formatCombinerEntry(at(2, 8).x, at(2, 8).y));
    const std::size_t freeBefore = g.scene().countWithTag(board::kTagGridCell);
    g.press("DeleteAll");
    EXPECT_EQ(g.moduleCount(), 0u);
    EXPECT_EQ(g.scene().countWithTag(board::kTagCombiner), 0u);
    // Five cells come free: four from the modules and one from the combiner. Clearing counts as a
    // single command, so DeletePlay is heard once and not five times.
    EXPECT_EQ(g.scene().countWithTag(board::kTagGridCell), freeBefore + 5);
    EXPECT_EQ(g.sound("DeletePlay"), 1);
}

// Each command is tried as a tap and as a message, since a guard on just one of these ways would
// leave the other open. Besides the board itself, the messages are checked: nothing may reach the
// data manager, where a save would go.
TEST(BoardCommands, BoardCommandsPressedDuringARunDoNothingAndPlayNothing) {
    for (const char* control : {"OpenA", "OpenB", "CopyPaste", "DeleteAll"}) {
        for (bool byName : {false, true}) {
            BandGame g(bandBoard(50), fourInARow());
            g.press("Play1_icon");
            ASSERT_TRUE(runState(g.s->world()).onTest);
            const std::string before = g.board();
            // Placed after the run has started, so that starting it adds nothing to the recorded
            // messages.
            MessageTap tap(g.scene());
            if (byName)
                g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "Press",
                               std::string(control));
            else
                g.press(control);
            g.settle(5);
            EXPECT_EQ(g.board(), before) << control;
            for (const auto& m : tap.sent()) {
                EXPECT_NE(m.targetTag, board::kTagDataManager) << control << " " << m.message;
                EXPECT_TRUE(m.message != "PartChangePlay" && m.message != "DeletePlay")
                    << control << " " << m.message;
            }
            EXPECT_EQ(g.moduleCount(), 4u);
        }
    }
}

TEST(RunControls, RunButtonsLightAndStopBringsTheBoardBack) {
    BandGame g(bandBoard(), fourInARow());
    const std::string before = g.board();
    g.press("Play1_icon");
    EXPECT_NE(g.scene().find("playActive"), nullptr);
    EXPECT_NE(g.scene().find("stopActive"), nullptr);
    EXPECT_EQ(g.sound("PlayButtonPlay"), 1);
    // Fast play is pressed while the normal run is going on. It takes over, so its light replaces
    // the normal one and the two are not lit together.
    g.press("Play2_icon");
    EXPECT_NE(g.scene().find("playSpeedActive"), nullptr) << "fast play lights its control";
    EXPECT_EQ(g.scene().find("playActive"), nullptr);
    g.press("Stop_icon");
    // The modules move during a run, so the board is compared after they have had time to return
    // to their cells.
    g.settle(60);
    EXPECT_FALSE(runState(g.s->world()).onTest);
    EXPECT_EQ(g.scene().find("playActive"), nullptr);
    EXPECT_EQ(g.board(), before);
    EXPECT_EQ(g.sound("StopButtonPlay"), 1);
}

// ---- panels out of view ----

TEST(Panels, APanelOutOfViewIsNotDrawnAndTakesNoTaps) {
    BandGame g(bandBoard(), fourInARow());
    RecordingCanvas canvas(540, 960);
    g.s->headless().setCanvas(&canvas);
    g.settle(2);
    EXPECT_TRUE(canvas.itemsOf("RotateLeft_icon").empty()) << "the module panel waits out of view";
    EXPECT_FALSE(canvas.itemsOf("Play1_icon").empty());
    // Both positions are taken while the play panel is in and the module panel is out. The play
    // position is used again further down, when the panel is no longer there.
    const Vec2 rotate = g.where("RotateLeft_icon");
    const Vec2 play = g.where("Play1_icon");
    g.tap(rotate + Vec2{0, 5.5f});  // where it will stand once in view
    EXPECT_EQ(g.sound("RotateButtonPlay"), 0);

    g.tap(at(2, 7));  // the module panel comes in, the play panel leaves
    EXPECT_FALSE(canvas.itemsOf("RotateLeft_icon").empty());
    EXPECT_TRUE(canvas.itemsOf("Play1_icon").empty());
    g.tap(play);
    EXPECT_EQ(g.sound("PlayButtonPlay"), 0) << "the run controls are out of view";
    EXPECT_FALSE(runState(g.s->world()).onTest);

    // A panel on its way out takes no taps from the moment it starts to leave...
    g.press("OK_icon");
    // Selecting a module sends the play panel away, and settle(4) is short enough to catch it on
    // the move. The next tap aims at where Play1_icon is at that moment, so it is refused because
    // the panel is leaving and not because the tap misses.
    g.s->headless().tapWorld(g.now(), at(3, 7));
    g.settle(4);
    g.tap(g.where("Play1_icon"));
    EXPECT_EQ(g.sound("PlayButtonPlay"), 0);
    EXPECT_FALSE(runState(g.s->world()).onTest);
    // ...and one on its way in none until it has arrived.
    g.s->headless().tapWorld(g.now(), g.where("OK_icon"));
    // Comes 4 after the tap on OK_icon, when the play panel is still moving in. The same point is
    // tapped again after settle(30) and then works, so timing alone makes the difference.
    g.s->headless().tapWorld(g.now() + 4, play);
    g.settle(30);
    EXPECT_EQ(g.sound("PlayButtonPlay"), 0);
    g.tap(play);
    EXPECT_EQ(g.sound("PlayButtonPlay"), 1);
    // The canvas is declared after the game and is therefore destroyed before it. Detaching it
    // keeps the game from holding a pointer to a dead canvas.
    g.s->headless().setCanvas(nullptr);
}

TEST(Panels, APressByNameWorksExactlyWhereATapWould) {
    BandGame g(bandBoard(), fourInARow());
    GameObject& cam = *g.scene().findWithTag(board::kTagMainCamera);
    g.tap(at(2, 7));
    g.press("OK_icon");
    // The message carries a name and no position, so the check that the panel is in view has to
    // apply to it separately. Module (2,7) stays at 0 degrees here and turns to 60 once the panel
    // is open again.
    g.scene().send(cam, "Press", std::string("RotateLeft_icon"));
    EXPECT_EQ(g.sound("RotateButtonPlay"), 0) << "the module panel is out of view";
    EXPECT_EQ(g.module(at(2, 7))->get<Module>()->currentRotation, 0.0f);
    g.tap(at(2, 7));
    g.scene().send(cam, "Press", std::string("RotateLeft_icon"));
    EXPECT_EQ(g.module(at(2, 7))->get<Module>()->currentRotation, 60.0f);
    EXPECT_EQ(g.sound("RotateButtonPlay"), 1);
    g.scene().send(cam, "Press", std::string("OK_icon"));
    // The play panel needs time to arrive. Until then a press by name is refused just as a tap is.
    g.settle(30);
    g.scene().send(cam, "Press", std::string("Play1_icon"));
    EXPECT_TRUE(runState(g.s->world()).onTest);
}

// Keyboard shortcuts and the edit history press controls by name: each must do what a tap on
// the control does, with the same sounds in the same order.
TEST(Panels, EveryCommandPressedByNameMatchesATapOnItsControl) {
    const struct {
        const char* control;
        bool modulePanel;
    } controls[] = {
        {"RotateLeft_icon", true}, {"RotateRight_icon", true}, {"RP_icon", true},
        {"Quest_icon", true},      {"Trash_icon", true},       {"PhaseModeP1P2", true},
        {"OK_icon", true},         {"OrderUp_icon", true},     {"OrderDown_icon", true},
        {"OpenA", false},          {"OpenB", false},           {"CopyPaste", false},
        {"DeleteAll", false},      {"Play1_icon", false},      {"Play2_icon", false},
        {"StepPlay_icon", false},  {"Stop_icon", false},
    };
    for (const auto& c : controls) {
        std::vector<std::string> sounds[2];
        std::string boards[2];
        bool running[2] = {};
        for (int byName = 0; byName < 2; ++byName) {
            // Level 50 lies above both limits, 20 for phase mode and 47 for copy and paste, so
            // each control in the table can be reached.
            BandGame g(bandBoard(50), fourInARow());
            // Brings in the panel that holds the control. For the others nothing is selected,
            // since a selection would send the play panel out of view.
            if (c.modulePanel) g.tap(at(2, 7));
            MessageTap tap(g.scene());
            if (byName) {
                g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "Press",
                               std::string(c.control));
                g.settle(30);
            } else {
                g.press(c.control);
            }
            // Keeps the sound messages in the order they were sent, so the comparison also catches
            // a sound that is doubled or played out of turn.
            for (const auto& m : tap.sent())
                if (m.targetTag == board::kTagSoundManager) sounds[byName].push_back(m.message);
            boards[byName] = g.board();
            running[byName] = runState(g.s->world()).onTest;
        }
        EXPECT_FALSE(sounds[0].empty())
            << c.control << ": the tap must reach the command for the comparison to mean anything";
        EXPECT_EQ(sounds[1], sounds[0]) << c.control;
        EXPECT_EQ(boards[1], boards[0]) << c.control;
        EXPECT_EQ(running[1], running[0]) << c.control;
    }
}
