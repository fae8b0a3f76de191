// The combiner's steps: capture, hold, merge, release, and how an arrangement stores it.
#include "cargo/combiner.hpp"

#include <gtest/gtest.h>

#include "cargo/unit_b.hpp"
#include "module_rig.hpp"
#include "persistence/data_manager.hpp"

using namespace hm;
using test::entry;
using test::joined;
using test::ModuleRig;

namespace {

// The combiner stands on (2, 6), in the middle of the workbench, unless told otherwise.
std::string withCombiner(const std::string& modules = "", LevelCell at = {2, 6}) {
    // The entry stores board coordinates, not cell numbers: cell (2, 6) becomes x 6, y 10.59.
    const Vec2 c = board::latticeCentre(at.k, at.j);
    const std::string comb = formatCombinerEntry(c.x, c.y);
    // Entries are joined by an asterisk, which is left out when there are no modules so that the
    // text does not start with an empty entry.
    return modules.empty() ? comb : modules + "*" + comb;
}

// Puts the combiner on the default cell of withCombiner. The cell in blocksOnIt is fixed to the
// same (2, 6), so a test that places the combiner elsewhere has to use ModuleRig directly.
struct CombinerRig : ModuleRig {
    explicit CombinerRig(const std::string& modules = "")
        : ModuleRig(test::workbench(), withCombiner(modules)) {}

    // Dereferences the lookup unchecked, so the arrangement must have produced a combiner before
    // this is called.
    GameObject& object() { return *scene().findWithTag(board::kTagCombiner); }
    Combiner& combiner() { return *object().get<Combiner>(); }
    // Sends the message straight to the combiner, so a test can check at a chosen moment without
    // starting a run.
    void check() { scene().send(object(), "Check"); }
    // Blocks on the combiner's cell once the merged ones are gone.
    std::vector<GameObject*> blocksOnIt() {
        // A merged block is still found until a step has passed, so the search has to come after
        // it.
        s.step();
        std::vector<GameObject*> out;
        // Both tags are searched because capture changes a block's tag from kTagUnitB to
        // kTagUnitA; looking for one alone would miss either the held block or a free one.
        for (const char* tag : {board::kTagUnitB, board::kTagUnitA})
            for (auto* b : scene().findAllWithTag(tag))
                if (distance(b->position().xy(), board::latticeCentre(2, 6)) < 0.01f)
                    out.push_back(b);
        return out;
    }
};

TEST(Combiner, CapturesTheFirstBlockAsItIs) {
    CombinerRig rig;
    GameObject& b = rig.block(2, 6, test::sides({1, 2}));
    rig.check();
    EXPECT_TRUE(rig.combiner().usedCombiner);
    EXPECT_EQ(rig.combiner().tempUnitA, b.ref());
    EXPECT_TRUE(b.hasTag(board::kTagUnitA));
    EXPECT_EQ(b.get<UnitB>()->pattern(), test::sides({1, 2}));
    EXPECT_TRUE(rig.shown(rig.combiner().holdMark));
    // The sound belongs to merging, so a plain capture stays silent.
    EXPECT_EQ(rig.sounds("CombinePlay"), 0);
}

TEST(Combiner, MergesEveryFurtherBlockIntoTheHeldOneByExclusiveOr) {
    CombinerRig rig;
    GameObject& held = rig.block(2, 6, test::sides({1, 2}));
    rig.check();

    // Sides present in both blocks cancel: {1, 2} with {2, 3} leaves {1, 3}, and {1, 3} with {1,
    // 3} leaves nothing.
    struct Step {
        SidePattern arriving, merged;
    };
    // The last merge cancels every piece: a blank block stays held.
    for (const Step& st : {Step{test::sides({2, 3}), test::sides({1, 3})},
                           Step{test::sides({1, 3}), test::sides({})}}) {
        rig.block(2, 6, st.arriving);
        rig.check();
        // The held object itself must survive with its pattern changed; the arriving one is the
        // one that goes.
        EXPECT_EQ(rig.blocksOnIt(), std::vector<GameObject*>{&held});
        EXPECT_EQ(held.get<UnitB>()->pattern(), st.merged);
        EXPECT_TRUE(rig.combiner().usedCombiner);
        EXPECT_TRUE(held.hasTag(board::kTagUnitA));
    }
    // One sound for each of the two merges and none for the capture before them.
    EXPECT_EQ(rig.sounds("CombinePlay"), 2);
}

TEST(Combiner, LetsACarriedOffBlockGoAndTakesAFreeBlockStandingThereInTheSameStep) {
    CombinerRig rig(entry("PushPull", 0, 1, true, 1, 2, 5));  // pushes (2, 6) to (2, 7)
    GameObject& first = rig.block(2, 6, test::sides({1}));
    rig.check();
    rig.act(rig.unit(1));  // its end of step checks the combiner
    EXPECT_EQ(first.position().xy(), board::latticeCentre(2, 7));
    EXPECT_TRUE(first.hasTag(board::kTagUnitB)) << "taken off the combiner, it is free cargo again";
    EXPECT_FALSE(rig.combiner().usedCombiner);

    // Held again, then moved off the cell some other way while another block stands there:
    // the move alone lets it go.
    GameObject& second = rig.block(2, 6, test::sides({2}));
    rig.check();
    ASSERT_EQ(rig.combiner().tempUnitA, second.ref());
    // Moves the block without a module acting, so the combiner can notice the departure only by
    // comparing positions when it is checked.
    second.setPosition(toVec3(board::latticeCentre(2, 8)));
    GameObject& third = rig.block(2, 6, test::sides({3}));
    // This single check has to do two things in order: let the second block go, then take the
    // third. The other order would merge them, and {2} with {3} would give {2, 3}.
    rig.check();
    EXPECT_EQ(rig.combiner().tempUnitA, third.ref());
    EXPECT_TRUE(third.hasTag(board::kTagUnitA));
    EXPECT_EQ(second.get<UnitB>()->pattern(), test::sides({2}))
        << "the released block is not merged";
}

TEST(Combiner, KeepsABlockSpunInPlaceAndMergesAgainstItsTurnedPieces) {
    CombinerRig rig(entry("Spinner", 0, 1, true, 1, 2, 5));  // spins (2, 6) clockwise
    GameObject& held = rig.block(2, 6, test::sides({1}));
    rig.check();
    rig.act(rig.unit(1));
    // One clockwise step of 60 degrees from 0, brought into the range of normalizeDegrees, is 300.
    ASSERT_EQ(normalizeDegrees(held.rotation()), 300.0f);
    EXPECT_TRUE(rig.combiner().usedCombiner);
    EXPECT_EQ(rig.combiner().tempUnitA, held.ref());

    // Its piece now lies on the board's side 2, where the arriving block has its own.
    rig.block(2, 6, test::sides({2}));
    rig.check();
    EXPECT_EQ(rig.blocksOnIt(), std::vector<GameObject*>{&held});
    // Empty because the held piece counts as side 2 after the turn and cancels the arriving one.
    // Merging by the unturned pattern would leave two pieces.
    EXPECT_EQ(held.get<UnitB>()->pattern(), test::sides({}));
}

// A piece read back through a turned carrier can be a hair off its cell's centre; this mover
// and cell are one such case.
TEST(Combiner, KeepsHoldingABlockThatATurnedMoverBroughtInWhenItIsSpun) {
    std::vector<LevelCell> cells = test::workbench();
    // The combiner of this test stands on (0, 7) and the spinner on (0, 6), so both cells are
    // added to the workbench.
    cells.insert(cells.end(), {{0, 6}, {0, 7}});
    ModuleRig rig(cells, withCombiner(joined({entry("Mover", 60, 1, true, 1, 2, 6),
                                              entry("Spinner", 0, 2, true, 1, 0, 6)}),
                                      {0, 7}));
    GameObject& combinerObject = *rig.scene().findWithTag(board::kTagCombiner);
    auto& combiner = *combinerObject.get<Combiner>();
    GameObject& b = rig.block(1, 7, test::sides({1}));
    rig.scene().send(combinerObject, "Check");  // as a run starts
    // The mover on (2, 6) carries the block from (1, 7) onto the combiner, which leaves it with
    // the position that the comment above describes.
    rig.act(rig.unit(1));
    ASSERT_EQ(combiner.tempUnitA, b.ref());

    // The check after the spin must not take that small offset for the block having left; an exact
    // comparison of positions could let it go here.
    rig.act(rig.unit(2));

    EXPECT_EQ(normalizeDegrees(b.rotation()), 300.0f);
    EXPECT_EQ(combiner.tempUnitA, b.ref());
    EXPECT_TRUE(combiner.usedCombiner);
}

TEST(Combiner, StoppedWhileHoldingItLetsGoAndHoldsTheNextRunsFirstBlock) {
    CombinerRig rig(entry("PushPull", 0, 1, true, 1, 2, 4));  // pushes (2, 5) onto the combiner
    rig.block(2, 5, test::sides({1}));
    rig.s.send("Play");
    test::stepUntil(
        rig.s, [&] { return rig.combiner().usedCombiner; }, 600);
    // Makes sure the wait ended with a capture; otherwise the release checked below would prove
    // nothing.
    ASSERT_TRUE(rig.combiner().usedCombiner);

    rig.s.send("Stop");
    test::stepUntil(
        rig.s, [&] { return !rig.s.logic().stop; }, 600);
    // One more step after the stop flag clears, before the combiner's state is read.
    rig.s.step();
    EXPECT_FALSE(rig.combiner().usedCombiner);
    EXPECT_FALSE(rig.shown(rig.combiner().holdMark));

    GameObject& next = rig.block(2, 5, test::sides({2}));
    rig.s.send("Play");
    test::stepUntil(
        rig.s, [&] { return rig.combiner().usedCombiner; }, 600);
    // Comparing with the new block shows that no reference from the stopped run is still held.
    EXPECT_EQ(rig.combiner().tempUnitA, next.ref());
}

TEST(Combiner, NeverTakesAModuleOnItsCellForCargo) {
    CombinerRig rig;
    GameObject& module =
        rig.scene().instantiate(rig.s.pieces().pushPull, toVec3(board::latticeCentre(2, 6)), 0);
    rig.check();
    EXPECT_FALSE(rig.combiner().usedCombiner);
    EXPECT_TRUE(module.hasTag(board::kTagUnit));

    // Nor merges one into a held block.
    module.setActive(false);
    // The module is inactive while this block is captured, so the next check meets a held block
    // and a module on the same cell.
    GameObject& held = rig.block(2, 6, test::sides({1}));
    rig.check();
    ASSERT_EQ(rig.combiner().tempUnitA, held.ref());
    module.setActive(true);
    rig.check();
    // Destruction takes effect with a step, so without this one a module wrongly merged away could
    // still look alive.
    rig.s.step();
    EXPECT_FALSE(module.isDestroyed());
    EXPECT_EQ(rig.scene().get(module.ref()), &module);
    EXPECT_EQ(held.get<UnitB>()->pattern(), test::sides({1}));
}

TEST(Combiner, ChecksCorrectlyInTheFrameItIsPutDown) {
    // No frame has passed since the arrangement was opened.
    ModuleRig rig(test::workbench(), "");
    // The text has to be in place before OpenVersion, which builds the board from it. No step may
    // be added between here and the check, or the test loses its point.
    rig.s.dataManager().strToLoad = withCombiner();
    rig.s.dataManager().OpenVersion();
    GameObject& combiner = *rig.scene().findWithTag(board::kTagCombiner);
    GameObject& b = rig.block(2, 6, test::sides({1}));
    rig.scene().send(combiner, "Check");
    EXPECT_TRUE(b.hasTag(board::kTagUnitA));
    // The change of tag must land on the block and leave the combiner findable under its own tag.
    EXPECT_TRUE(combiner.hasTag(board::kTagCombiner));
}

TEST(Combiner, IsStoredByTheCellOfItsSnapshot) {
    CombinerRig rig;
    DataManager& dm = rig.s.dataManager();
    // Name, x and y, with the coordinates of cell (2, 6). Moving the object alone leaves this text
    // as it is; the GetCurrent message takes the new snapshot, and y becomes 13.77 for cell (2,
    // 8).
    EXPECT_EQ(dm.boardSolutionString(), "Combiner;6;10.59");
    rig.object().setPosition(toVec3(board::latticeCentre(2, 8)));  // being dragged
    EXPECT_EQ(dm.boardSolutionString(), "Combiner;6;10.59");
    rig.scene().send(rig.object(), "GetCurrent");  // put down
    EXPECT_EQ(dm.boardSolutionString(), "Combiner;6;13.77");
}

TEST(Combiner, IsGuardedOnlyWhileTheMachineRuns) {
    CombinerRig rig(entry("PushPull", 0, 1, true, 1, 2, 3));
    // The combiner has two trigger areas that swap roles: its own is on while building, the one on
    // its child is on during a run.
    TriggerArea* own = rig.object().triggerAreas().front();
    TriggerArea* guard = rig.object().child("CombinerCollider")->triggerAreas().front();
    EXPECT_TRUE(own->enabled());
    EXPECT_FALSE(guard->enabled());
    rig.s.send("Play");
    rig.s.step();
    EXPECT_FALSE(own->enabled()) << "modules' queries must not find the combiner during a run";
    EXPECT_TRUE(guard->enabled());
    EXPECT_NE(guard->gameObject().layer(), board::kUnitLayer)
        << "no module may take the guard for a piece";
}

}  // namespace
