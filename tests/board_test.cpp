#include <gtest/gtest.h>

#include "board/block_filler.hpp"
#include "board/grid_cell.hpp"
#include "cargo/collector.hpp"
#include "cargo/unit_b.hpp"
#include "goals/icons.hpp"
#include "goals/level_units.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

LevelDescription threeCells() {
    return smallBoard({{2, 5}, {2, 4}, {3, 5}}, {2, 6}, sides({1}), {2, 7}, sides({1}));
}

int shownEdges(GameObject& border) {
    int n = 0;
    for (auto* part : border.children())
        for (auto* e : part->children())
            if (e->activeSelf() && e->get<LineRenderer>()) ++n;
    return n;
}

}  // namespace

TEST(Board, BuilderNamesCellsInMarkerOrderAndOutlinesEveryPiece) {
    GameSession s;
    s.openLevel(threeCells(), "");
    s.step();
    auto cells = s.scene().findAllWithTag(board::kTagGridCell);
    // Three listed cells; the generator's and collector's own cells are taken from the start.
    ASSERT_EQ(cells.size(), 3u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->name(), "GridCell" + std::to_string(i + 1));
        EXPECT_EQ(cells[i]->layer(), board::kGridCellLayer);
        EXPECT_EQ(cells[i]->rotation(), 0.0f);
    }
    auto used = s.scene().findAllWithTag(board::kTagUsedGridCell);
    ASSERT_EQ(used.size(), 2u);
    for (auto* u : used) EXPECT_EQ(u->layer(), board::kUsedGridLayer);
    int borders = 0;
    for (auto* o : s.levelRoot()->children())
        if (o->name() == "Border") ++borders;
    EXPECT_EQ(borders, 5 + 2) << "one outline per cell, collector and generator";
}

TEST(Board, EdgeOutlineFollowsTheBoardsBoundaryOnly) {
    GameSession s;
    // A straight column of cells: (2,4) has neighbours above and below only.
    s.openLevel(smallBoard({{2, 4}, {2, 5}}, {2, 6}, sides({1}), {2, 3}, sides({1})), "");
    s.step();
    s.step();
    GameObject* border = nullptr;
    for (auto* o : s.levelRoot()->children())
        if (o->name() == "Border" && distance(o->position().xy(), at(2, 4)) < 0.01f) border = o;
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(shownEdges(*border), 4)
        << "up and down lead to cells, the four slanted sides are open";
    // Each open side shows exactly one of its two pieces: border2 where the clockwise neighbour
    // is a cell, border1 where it is not.
    for (auto* part : border->children()) {
        GameObject* b1 = part->child("border1");
        GameObject* b2 = part->child("border2");
        EXPECT_FALSE(b1 && b2 && b1->activeSelf() && b2->activeSelf());
    }
}

TEST(Board, OutlinesAreDrawnOnTheSecondFrameAndABoardLeftSoonerLeavesNothing) {
    auto edgesShown = [](GameSession& s) {
        int n = 0;
        for (auto* o : s.levelRoot()->children())
            if (o->name() == "Border") n += shownEdges(*o);
        return n;
    };
    GameSession s;
    s.openLevel(threeCells(), "");
    s.step();  // the builder's second pass makes the outline pieces
    EXPECT_EQ(edgesShown(s), 0) << "an outline piece decides in its own first frame";
    const std::size_t built = s.scene().objectCount();
    // Opened again before the outlines had their first frame: the old board goes whole.
    s.openLevel(threeCells(), "");
    s.step();
    EXPECT_EQ(s.scene().objectCount(), built);
    s.step();
    // 4 + 3 + 4 round the three cells; the generator's and collector's cells are outlined twice
    // (as cells and as pieces), 4 and 5 edges each.
    EXPECT_EQ(edgesShown(s), 29);
}

TEST(Board, CollectorsAreNumberedInOrderAndPaletteAndBudgetAreSet) {
    GameSession s;
    LevelDescription d = threeCells();
    d.collectors.push_back({{3, 4}, sides({2})});
    d.PushPull = true;
    d.Mover = false;
    d.LUnits = 9;
    s.scene().findWithTag(board::kTagLevelIcons)->get<Icons>()->mov = true;
    s.openLevel(d, "");
    auto collectors = s.scene().findAllWithTag(board::kTagCollector);
    ASSERT_EQ(collectors.size(), 2u);
    EXPECT_EQ(collectors[0]->get<Collector>()->CollectorCounter, 1);
    EXPECT_EQ(collectors[1]->get<Collector>()->CollectorCounter, 2);
    EXPECT_EQ(collectors[1]->get<Collector>()->pattern(), sides({2}));
    auto* icons = s.scene().findWithTag(board::kTagLevelIcons)->get<Icons>();
    EXPECT_TRUE(icons->pus);
    EXPECT_FALSE(icons->mov) << "flags are set true and false alike";
    EXPECT_EQ(s.levelUnits().LUnits, 9);
    s.step();
    auto* label = collectors[1]->child("counterDigits")->get<TextLabel>();
    EXPECT_EQ(label->text, "<color=#BBBCBEFF>C<color=#ffffff>2");
}

TEST(Board, GeneratorsEmitTheirFirstBlockOnTheBuildersFirstFrame) {
    GameSession s;
    s.openLevel(threeCells(), "");
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnitB), 0u);
    s.step();
    GameObject* block = objectAt(s.scene(), board::kTagUnitB, at(2, 6));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->get<UnitB>()->pattern(), sides({1}));
}

TEST(Board, OrderDigitsAndCellLookup) {
    GameSession s;
    s.openLevel(threeCells(), "");
    GameObject* cell = s.scene().find("GridCell2");
    auto* gc = cell->get<GridCell>();
    s.scene().send(*cell, "ShowDigits", 7);
    EXPECT_EQ(gc->text->text, "7");
    s.scene().send(*cell, "HideDigits", 3);
    EXPECT_EQ(gc->text->text, "");
    s.scene().send(*cell, "ShowDigits", 12);
    EXPECT_EQ(gc->text->text, "12");
    EXPECT_EQ(s.world().physics().overlapPoint({-40, -40}, board::kGridMask), nullptr);
    // A piece told to snap where no cell is keeps its place.
    s.step();
    GameObject* block = objectAt(s.scene(), board::kTagUnitB, at(2, 6));
    block->setPosition({-40, -40, 0});
    s.scene().send(*block, "SetPos");
    EXPECT_EQ(block->position().xy(), (Vec2{-40, -40}));
    EXPECT_EQ(block->localScale().z, 0.0f);
}

TEST(Board, BlockedCellIgnoresSideMarkersButStopsABodyOnce) {
    GameSession s;
    s.openLevel(
        smallBoard({{2, 5}}, {2, 6}, sides({1, 2, 3, 4, 5, 6}), {0, 3}, sides({1}), {{2, 7}}), "");
    s.step();
    GameObject* block = objectAt(s.scene(), board::kTagUnitB, at(2, 6));
    ASSERT_NE(block, nullptr);
    // Near enough for the side markers to reach into the blocked cell, not the body.
    block->setPosition(toVec3(at(2, 6) + Vec2{0, 0.44f}));
    s.step();
    EXPECT_FALSE(runState(s.world()).error);
    block->setPosition(toVec3(at(2, 7)));
    s.step();
    s.step();
    EXPECT_TRUE(runState(s.world()).error);
    EXPECT_EQ(s.sound().count("ErrorPlay"), 1);
    EXPECT_EQ(s.world().time().timeScale(), 1.0f);
    EXPECT_TRUE(block->child("blockAnim")->activeSelf());
    EXPECT_EQ(s.scene().countWithTag(board::kTagBlockActive), 2u) << "the wall and the block";
}
