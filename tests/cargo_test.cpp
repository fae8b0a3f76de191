/*
 * Sends blocks, collectors, generators, the bars and the module budget their messages by name and
 * checks the state each message leaves behind. Helpers build arrangement text, place a block at
 * any point and read whether a referenced object is shown. The tests then send a message such as
 * Combine, Collect, Generate or Check straight to one object, so its effect shows without playing
 * a whole run; only the pushed-block test starts play. Frames matter: a level is stepped after
 * opening before its pieces are used, and contacts between blocks are seen only by stepping after
 * a move. Each case of a table gets its own GameSession, so errors and sound counts start fresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cargo/collector.hpp"
#include "cargo/generator.hpp"
#include "cargo/unit_b.hpp"
#include "goals/bar.hpp"
#include "goals/level_units.hpp"
#include "modules/module.hpp"
#include "persistence/solution_string.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Gives one module's arrangement entry; callers join several with "*". The entry stores a world
// point, not a cell, hence the conversion through at().
std::string pushPull(int rotation, int order, bool push, LevelCell c) {
    SolutionEntry e;
    e.kind = "PushPull";
    e.rotation = static_cast<float>(rotation);
    e.order = order;
    e.switchText = push ? "True" : "False";
    e.phaseMode = 1;
    e.x = at(c.k, c.j).x;
    e.y = at(c.k, c.j).y;
    return formatModuleEntry(e);
}

// A block made as a generator makes it, at a point and orientation.
GameObject& makeBlock(GameSession& s, Vec2 p, float rotation, SidePattern pattern) {
    GameObject& b = s.scene().instantiate(s.pieces().block, toVec3(p), rotation);
    // The template carries no pattern of its own choosing here: this message sets it, so it must
    // come before anything reads or merges the block.
    s.scene().send(b, "Parametrs", pattern);
    return b;
}

// A reference that no longer resolves counts as not shown. Only the object's own flag is read, so
// a hidden parent makes no difference.
bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeSelf();
}

// Turns a pattern into text so that a failed comparison prints readable sides: indexes 0 and 2 set
// give "{1,3}", and no piece gives "{}".
std::string sideList(const SidePattern& p) {
    std::string out;
    for (int k = 1; k <= 6; ++k)
        if (p[static_cast<std::size_t>(k - 1)]) out += (out.empty() ? "" : ",") + std::to_string(k);
    return "{" + out + "}";
}

// The collector under test: pieces on its sides 1 and 4 (opposite edges).
LevelDescription collectorBoard() {
    return smallBoard({{2, 4}}, {2, 2}, sides({1}), {2, 6}, sides({1, 4}));
}

}  // namespace

// Pieces are compared by the edge they lie on, not by their side number. A turn of +60 moves side
// k to the edge of side k-1, and side 1 to that of side 6. The result is written back in the held
// block's frame.
TEST(Cargo, CombineKeepsExactlyThePiecesThatOneOfTheTwoBlocksHadOnEachEdge) {
    struct Case {
        const char* name;
        SidePattern held;
        float heldRotation;
        SidePattern other;
        float otherRotation;
        SidePattern merged;  // in the held block's own frame
    };
    // In the first case side 2 is on both blocks and goes, leaving 1 and 3. In the last, the other
    // block's side 1 lies on the top edge, which is the turned held block's side 2, so nothing
    // cancels and both 1 and 2 remain.
    const Case cases[] = {
        {"exclusive or", sides({2, 3}), 0, sides({1, 2}), 0, sides({1, 3})},
        {"equal pieces cancel out", sides({1, 4}), 0, sides({1, 4}), 0, sides({})},
        // Side 1 turned by +60 points where side 6 of an unturned block does.
        {"a turned piece cancels the edge it now lies on", sides({6}), 0, sides({1}), 60,
         sides({})},
        {"a turned piece adds where it now lies", sides({1}), 0, sides({1}), 60, sides({1, 6})},
        // The held block turned by +60: its side 2 lies on the board's top edge.
        {"the held block's own turn counts too", sides({1}), 60, sides({1}), 0, sides({1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession s;
        // Both blocks share one point from the start, and no frame runs before the merge, because
        // free blocks that meet report an error when stepped.
        GameObject& held = makeBlock(s, {20, 20}, c.heldRotation, c.held);
        GameObject& other = makeBlock(s, {20, 20}, c.otherRotation, c.other);
        s.scene().send(held, "Combine", other.ref());
        auto* b = held.get<UnitB>();
        EXPECT_EQ(sideList(b->pattern()), sideList(c.merged));
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(shown(s, b->indicator[k]), c.merged[k]) << "indicator " << k + 1;
            EXPECT_EQ(shown(s, b->marker[k]), c.merged[k]) << "marker " << k + 1;
            // The markers answer queries again once the merge is over.
            GameObject* m = s.scene().get(b->marker[k]);
            // The query takes a marker of either block, so a cancelled edge passes only if the
            // held block's marker and the consumed block's are both out of the way.
            TriggerArea* hit =
                s.world().physics().overlapPoint(m->position().xy(), board::kMarkerMask);
            EXPECT_EQ(hit != nullptr, c.merged[k]) << "marker " << k + 1;
        }
        EXPECT_TRUE(other.isDestroyed());
        s.step();
        EXPECT_EQ(s.scene().countWithTag(board::kTagUnitB), 1u);
    }
}

// Acceptance goes by where the pieces lie after turning. With pieces 1 and 4, one step of 60 puts
// them on edges 6 and 3, which fails; three steps swap them onto 4 and 1, which fits.
TEST(Cargo, CollectorAcceptsABlockOnlyWhenItsPiecesLieOnTheCollectorsEdges) {
    struct Case {
        const char* name;
        bool block;
        SidePattern pattern;
        int turns;  // steps of +60 degrees
        bool accepted;
    };
    const Case cases[] = {
        {"the same pieces", true, sides({1, 4}), 0, true},
        {"a piece too many", true, sides({1, 4, 5}), 0, false},
        {"a piece missing", true, sides({1}), 0, false},
        {"turned by 60", true, sides({1, 4}), 1, false},
        {"opposite edges turned by 180", true, sides({1, 4}), 3, true},
        {"turned full circle in six steps", true, sides({1, 4}), 6, true},
        {"wrong on every side", true, sides({2, 3, 5, 6}), 0, false},
        {"no block at all", false, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession s;
        s.openLevel(collectorBoard(), "");
        s.step();
        s.step();
        GameObject* col = s.scene().findWithTag(board::kTagCollector);
        auto* collector = col->get<Collector>();
        auto* bar = s.scene().findWithTag(board::kTagBar)->get<Bar>();
        GameObject* block = nullptr;
        if (c.block) {
            block = &makeBlock(s, col->position().xy(), 0, c.pattern);
            for (int i = 0; i < c.turns; ++i) block->setRotation(block->rotation() + 60);
        }
        // Set away from 1 so that the last check can tell that a mismatch brought the speed back.
        s.world().time().setTimeScale(2);
        s.scene().send(*col, "Collect");

        // There are three outcomes, not two: with no block on the collector nothing is accepted
        // and nothing is an error either.
        const bool rejected = c.block && !c.accepted;
        EXPECT_EQ(runState(s.world()).error, rejected);
        EXPECT_EQ(s.sound().count("CollectorErrorPlay"), rejected ? 1 : 0)
            << "one sound however many sides differ";
        EXPECT_EQ(shown(s, collector->blockAnim), rejected);
        EXPECT_FALSE(collector->error) << "the mismatch flag lasts only for the check";
        EXPECT_EQ(s.sound().count("CollectPlay"), c.accepted ? 1 : 0);
        EXPECT_EQ(bar->counter1, c.accepted ? 1 : 0);
        if (block) {
            EXPECT_EQ(block->isDestroyed(), c.accepted);
            EXPECT_FALSE(shown(s, block->get<UnitB>()->blockAnim))
                << "the block itself is not highlighted";
        }
        if (rejected) {
            EXPECT_EQ(s.world().time().timeScale(), 1.0f);
        }
    }
}

TEST(Cargo, GeneratorEmitsExactlyOneNewBlockOnceItsBlockHasLeft) {
    GameSession s;
    s.openLevel(levelFromFile("straight.json"), "");
    s.step();
    GameObject* gen = s.scene().findWithTag(board::kTagGenerator);
    ASSERT_EQ(s.scene().countWithTag(board::kTagUnitB), 1u);
    // The first block has not moved, so this request must be ignored.
    s.scene().send(*gen, "Generate");
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnitB), 1u) << "its block still waits on the cell";

    GameObject* first = objectAt(s.scene(), board::kTagUnitB, gen->position().xy());
    // The old block is turned before it leaves, so a fresh block at rotation 0 shows that it does
    // not take over that turn.
    first->setRotation(120);
    first->setPosition(toVec3(at(2, 5)));
    s.scene().send(*gen, "Generate");
    // The second request finds the block just made on the cell and adds nothing, even with no
    // frame between the two: one old block and one fresh make 2.
    s.scene().send(*gen, "Generate");
    ASSERT_EQ(s.scene().countWithTag(board::kTagUnitB), 2u);
    GameObject* fresh = objectAt(s.scene(), board::kTagUnitB, gen->position().xy());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->rotation(), 0.0f);
    EXPECT_EQ(fresh->get<UnitB>()->pattern(), sides({1, 4}));
}

TEST(Cargo, AcceptanceAnimationTurnsBy120EachTimeAndStartsAgainAfterInit) {
    GameSession s;
    s.openLevel(collectorBoard(), "");
    s.step();
    GameObject* col = s.scene().findWithTag(board::kTagCollector);
    // Earlier animations may still be in the scene, so the last live match is taken; this counts
    // on objects() listing newer objects later.
    auto newestAnimation = [&]() -> GameObject* {
        GameObject* last = nullptr;
        for (auto* o : s.scene().objects())
            if (o->name() == "CollectAnim" && !o->isDestroyed()) last = o;
        return last;
    };
    auto accept = [&] {
        makeBlock(s, col->position().xy(), 0, sides({1, 4}));
        s.scene().send(*col, "Collect");
        GameObject* anim = newestAnimation();
        // -1 lies outside the normalized angles, so a missing animation cannot pass for an
        // expected one.
        return anim ? normalizeDegrees(anim->rotation()) : -1.0f;
    };
    EXPECT_EQ(accept(), 0.0f);
    EXPECT_EQ(accept(), 240.0f);
    EXPECT_EQ(accept(), 120.0f);
    // The stored angle is not wrapped: it falls by 120 per acceptance, so 0, -120 and -240 were
    // shown as 0, 240 and 120, and it now stands at -360.
    EXPECT_EQ(col->get<Collector>()->rot, -360);
    s.scene().send(*col, "Init");
    EXPECT_EQ(accept(), 0.0f);
}

TEST(Cargo, BlockPushedOntoAModuleReportsOnceAndHighlightsBoth) {
    GameSession s;
    // The pusher at (2,2) carries the generator's block from (2,3) onto the module at (2,4).
    s.openLevel(smallBoard({{2, 2}, {2, 4}}, {2, 3}, sides({1}), {5, 5}, sides({1})),
                pushPull(0, 1, true, {2, 2}) + "*" + pushPull(60, 2, true, {2, 4}));
    s.step();
    GameObject* pusher = objectAt(s.scene(), board::kTagUnit, at(2, 2));
    GameObject* module = objectAt(s.scene(), board::kTagUnit, at(2, 4));
    GameObject* block = objectAt(s.scene(), board::kTagUnitB, at(2, 3));
    ASSERT_NE(block, nullptr);
    s.send("Play");
    RunState& rs = runState(s.world());
    // A negative result means the error never came within the steps allowed.
    ASSERT_GE(stepUntil(s, [&] { return rs.error; }), 0);
    // The block and module are left as they are for more frames, so a contact reported again would
    // raise the sound count above 1.
    for (int i = 0; i < 20; ++i) s.step();
    EXPECT_EQ(s.sound().count("ErrorPlay"), 1);
    EXPECT_EQ(rs.firstError.reporterTag, "UnitB");
    EXPECT_EQ(rs.firstError.otherTag, "Unit");
    EXPECT_TRUE(shown(s, block->get<UnitB>()->blockAnim));
    EXPECT_TRUE(shown(s, module->get<Module>()->blockAnim));
    // The pusher caused the meeting but is no party to it, so it stays without a highlight.
    EXPECT_FALSE(shown(s, pusher->get<Module>()->blockAnim));
    EXPECT_FALSE(pusher->get<Module>()->selected);
}

// Each free block reports the contact for itself, hence two sounds. Retagging only the standing
// block as UnitA silences both sides, the moving block's report included.
TEST(Cargo, FreeBlocksMeetingReportEachButABlockHeldByACombinerStaysSilent) {
    struct Case {
        const char* standingTag;
        int sounds;
        bool error;
    };
    for (Case c : {Case{"UnitB", 2, true}, Case{"UnitA", 0, false}}) {
        SCOPED_TRACE(c.standingTag);
        GameSession s;
        GameObject& standing = makeBlock(s, {20, 20}, 0, sides({1}));
        standing.setTag(c.standingTag);
        GameObject& moving = makeBlock(s, {24, 20}, 0, sides({2}));
        // This frame runs with the blocks four units apart, so their contact begins only with the
        // move below.
        s.step();
        moving.setPosition({20, 20, 0});
        s.step();
        s.step();
        EXPECT_EQ(runState(s.world()).error, c.error);
        EXPECT_EQ(s.sound().count("ErrorPlay"), c.sounds);
        EXPECT_EQ(shown(s, standing.get<UnitB>()->blockAnim), c.error);
        EXPECT_EQ(shown(s, moving.get<UnitB>()->blockAnim), c.error);
    }
}

TEST(Bar, TwoCollectorsCompleteOnlyWhenBothBarsAreFull) {
    GameSession s;
    LevelDescription d = collectorBoard();
    d.collectors.push_back({{3, 4}, sides({2})});
    s.openLevel(d, "");
    s.step();
    s.step();
    GameObject* barObject = s.scene().findWithTag(board::kTagBar);
    ASSERT_NE(barObject, nullptr);
    auto* bar = barObject->get<Bar>();
    ASSERT_EQ(bar->collectorCounter, 2) << "the set with two bars is the one shown";
    RunState& rs = runState(s.world());
    s.world().time().setTimeScale(4);

    // Six acceptances fill a bar; the seventh must leave both the counter and the sprite index at
    // 6.
    for (int i = 0; i < 7; ++i) s.scene().send(*barObject, "Collect1");
    EXPECT_EQ(bar->counter1, 6) << "a full bar takes no more";
    EXPECT_EQ(bar->sr1->sprite, bar->b[6]);
    EXPECT_FALSE(rs.complete) << "one full bar of two";
    for (int i = 0; i < 5; ++i) s.scene().send(*barObject, "Collect2");
    EXPECT_EQ(bar->sr2->sprite, bar->b[5]);
    EXPECT_FALSE(rs.complete);
    // The sixth for the second bar is the one that completes the level and brings the speed down
    // from 4 to 1.
    s.scene().send(*barObject, "Collect2");
    EXPECT_TRUE(rs.complete);
    EXPECT_EQ(s.world().time().timeScale(), 1.0f);

    s.scene().send(*barObject, "Reset");
    EXPECT_EQ(bar->counter1, 0);
    EXPECT_EQ(bar->counter2, 0);
    EXPECT_EQ(bar->sr1->sprite, bar->b[0]);
    EXPECT_EQ(bar->sr2->sprite, bar->b[0]);
    // Reset empties the bars but keeps the number of collectors, which belongs to the level and
    // not to the run.
    EXPECT_EQ(bar->collectorCounter, 2);

    // The flag is still set from the full bars, so it is cleared by hand; FinishLevel must then
    // set it although both bars are empty.
    rs.complete = false;
    s.scene().send(*barObject, "FinishLevel");
    EXPECT_TRUE(rs.complete);
}

TEST(LevelUnits, CheckShowsTheBudgetLeft) {
    struct Case {
        int modules;
        const char* label;
        int currentUnits;
    };
    const LevelCell cells[] = {{2, 2}, {2, 3}, {2, 4}};
    // With a budget of 2 the label counts down 2, 1, 0 and stays at 0 for a third module instead
    // of going negative. currentUnits follows neither the label nor the module count: it is 1 with
    // one module and 0 in the other cases.
    for (Case c : {Case{0, "2", 0}, Case{1, "1", 1}, Case{2, "0", 0}, Case{3, "0", 0}}) {
        SCOPED_TRACE(std::to_string(c.modules) + " modules");
        GameSession s;
        LevelDescription d =
            smallBoard({{2, 2}, {2, 3}, {2, 4}}, {5, 2}, sides({1}), {5, 5}, sides({1}));
        d.LUnits = 2;
        std::string arrangement;
        for (int i = 0; i < c.modules; ++i)
            arrangement += (i ? "*" : "") + pushPull(60, i + 1, true, cells[i]);
        s.openLevel(d, arrangement);
        s.step();
        // No case expects this value, so a Check that failed to write currentUnits would show.
        s.levelUnits().currentUnits = -99;
        s.scene().send(*s.scene().findWithTag(board::kTagLevelUnits), "Check");
        EXPECT_EQ(s.levelUnits().text1->text, c.label);
        EXPECT_EQ(s.levelUnits().currentUnits, c.currentUnits);
    }
}
