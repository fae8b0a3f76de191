// Small boards that each put one module kind (or the combiner) to work, run the way
// `hexmachina run` runs them, and the board after the player stops: back as it was built.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/grid_cell.hpp"
#include "cargo/combiner.hpp"
#include "cargo/generator.hpp"
#include "cargo/unit_b.hpp"
#include "modules/flag.hpp"
#include "modules/mover.hpp"
#include "modules/push_pull.hpp"
#include "modules/rotator.hpp"
#include "persistence/solution_string.hpp"
#include "platform/animator.hpp"
#include "platform/render_components.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;

namespace {

float angleGap(float a, float b) {
    const float d = normalizeDegrees(a - b);
    return d > 180 ? 360 - d : d;
}

std::string digitOn(GameSession& s, Vec2 p) {
    TriggerArea* cell = s.world().physics().overlapPoint(p, board::kGridMask);
    auto* gc = cell ? cell->gameObject().get<GridCell>() : nullptr;
    return gc && gc->text ? gc->text->text : "<no cell>";
}

bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeInHierarchy();
}

// Stops the run the way the stop button does and checks that the board is the arrangement of
// the solution string again: every module on its cell, in its orientation and switch state,
// showing its order number; combiners free and guarded only while running; no cargo but the
// generators' fresh blocks; nothing highlighted.
void expectBackToArrangement(GameSession& s, const std::string& solution) {
    s.send("Stop");
    test::stepUntil(
        s, [&] { return !s.logic().stop; }, 600);
    ASSERT_FALSE(s.logic().stop) << "the reset never ran";
    s.step();
    s.step();

    Scene& sc = s.scene();
    const RunState& rs = runState(s.world());
    EXPECT_FALSE(rs.error);
    EXPECT_FALSE(rs.complete);
    EXPECT_FALSE(rs.onMove);

    const ParsedSolution parsed = parseSolutionString(solution);
    std::size_t modules = 0;
    std::vector<Vec2> occupied;
    for (const SolutionEntry& e : parsed.entries) {
        const Vec2 cell{e.x, e.y};
        occupied.push_back(cell);
        SCOPED_TRACE(e.kind + " at (" + formatStoredFloat(e.x) + ", " + formatStoredFloat(e.y) +
                     ")");
        if (e.isCombiner()) {
            GameObject* c = test::objectAt(sc, board::kTagCombiner, cell, 0.001f);
            ASSERT_NE(c, nullptr);
            auto* comb = c->get<Combiner>();
            EXPECT_FALSE(comb->usedCombiner);
            EXPECT_TRUE(comb->tempUnitA.isNull());
            EXPECT_TRUE(c->triggerAreas().front()->enabled()) << "editing needs its own area back";
            GameObject* guard = c->child("CombinerCollider");
            ASSERT_NE(guard, nullptr);
            EXPECT_FALSE(guard->triggerAreas().front()->enabled()) << "the guard is for runs only";
            EXPECT_FALSE(shown(s, comb->holdMark));
            continue;
        }
        ++modules;
        GameObject* u = test::objectAt(sc, board::kTagUnit, cell, 0.001f);
        ASSERT_NE(u, nullptr) << "no module back on its cell";
        EXPECT_EQ(u->name(), e.kind);
        EXPECT_EQ(u->parent(), nullptr);
        EXPECT_LT(angleGap(u->rotation(), e.rotation), 0.01f);
        auto* m = u->get<Module>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->push, e.kind == "Switcher" || e.switchText == "True");
        EXPECT_FALSE(m->move);
        EXPECT_FALSE(m->pause);
        EXPECT_EQ(m->currentPhase, 1);
        EXPECT_EQ(u->get<Flag>()->counter, e.order);
        EXPECT_EQ(digitOn(s, cell), std::to_string(e.order));
        if (e.kind != "Switcher") {
            EXPECT_EQ(shown(s, m->pushArrow), m->push);
            EXPECT_EQ(shown(s, m->pullArrow), !m->push);
        }
        if (auto* pp = u->get<PushPull>()) {
            EXPECT_FALSE(pp->lineRend->enabled()) << "arm left out";
        }
        if (auto* mv = u->get<Mover>()) {
            for (ObjectRef carrier : {mv->pushMarker, mv->pullMarker})
                EXPECT_TRUE(sc.get(carrier)->children().empty()) << "a carrier still holds a piece";
            EXPECT_EQ(sc.get(mv->pushMarker)->localPosition(), mv->marker1_pos);
            EXPECT_EQ(sc.get(mv->pullMarker)->localPosition(), mv->marker2_pos);
        }
        if (auto* r = u->get<Rotator>()) {
            EXPECT_TRUE(sc.get(r->markerGizmo)->children().empty())
                << "the rotator still holds a piece";
            EXPECT_EQ(sc.get(r->marker2)->get<SpriteRenderer>()->flipX, !r->push)
                << "sense picture";
        }
    }
    EXPECT_EQ(sc.countWithTag(board::kTagUnit), modules);

    // Order digits only where modules stand.
    for (const char* tag : {board::kTagGridCell, board::kTagUsedGridCell})
        for (auto* c : sc.findAllWithTag(tag)) {
            const Vec2 p = c->position().xy();
            bool hasModule = false;
            for (const SolutionEntry& e : parsed.entries)
                hasModule = hasModule || (!e.isCombiner() && distance(p, {e.x, e.y}) < 0.01f);
            if (!hasModule) {
                EXPECT_EQ(c->get<GridCell>()->text->text, "") << "stray digit on " << c->name();
            }
        }

    // Each generator has put out one fresh block, unturned; nothing else is left.
    const auto generators = sc.findAllWithTag(board::kTagGenerator);
    const auto blocks = sc.findAllWithTag(board::kTagUnitB);
    EXPECT_EQ(blocks.size(), generators.size());
    for (auto* g : generators) {
        GameObject* b = test::objectAt(sc, board::kTagUnitB, g->position().xy(), 0.001f);
        ASSERT_NE(b, nullptr) << "no fresh block on a generator";
        EXPECT_EQ(b->rotation(), 0.0f);
        EXPECT_EQ(b->get<UnitB>()->pattern(), g->get<Generator>()->pattern());
    }
    EXPECT_TRUE(sc.findAllWithTag(board::kTagUnitA).empty());

    // No highlight left on: selections, markers, error highlights.
    for (const GameObject* o : sc.objects())
        for (const Animator* a : o->getAll<Animator>())
            if (o->activeInHierarchy()) {
                EXPECT_FALSE(a->getBool("StartAnim")) << o->name() << " still lit";
            }
    EXPECT_TRUE(sc.findAllWithTag(board::kTagBlockActive).empty())
        << "an error highlight is still shown";
}

struct ErrorParties {
    const char* reason = "";
    const char* reporter = "";  // object names of the two parties
    const char* other = "";
};

struct LevelCase {
    const char* file;
    const char* solution;  // the name of one of the file's solutions
    // What the outcome must show beyond the file's own "expect" and "score": blocks accepted per
    // collector, or for a machine that never finishes, the collector it starves while the other
    // fills up.
    std::vector<int> collected{};
    int starved = -1;
    int starvedGetsAtMost = 0;
    ErrorParties error{};
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.file << " / " << c.solution;
}

class ModuleKindLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(ModuleKindLevels, RunsAsExpectedAndStopsBackToTheArrangement) {
    const LevelCase& c = GetParam();
    const LevelDescription level = test::levelFromFile(c.file);
    const ReferenceSolution* sol = nullptr;
    for (const auto& s : level.solutions)
        if (s.name == c.solution) sol = &s;
    ASSERT_NE(sol, nullptr) << "no solution named " << c.solution;

    GameSession session;
    const RunOutcome o =
        runLevel(session, level, sol->text, RunSpeed::Play, sol->expect == "timeout" ? 60 : 600);
    EXPECT_EQ(o.skipped, 0);
    EXPECT_EQ(o.result, sol->expect) << outcomeLine(o);
    if (sol->score) {
        EXPECT_EQ(o.score, sol->score);
    }
    if (!c.collected.empty()) {
        EXPECT_EQ(o.collected, c.collected);
    }
    if (c.starved >= 0) {
        ASSERT_EQ(o.collected.size(), 2u);
        EXPECT_LE(o.collected[static_cast<std::size_t>(c.starved)], c.starvedGetsAtMost);
        EXPECT_GE(o.collected[static_cast<std::size_t>(1 - c.starved)], 6);
    }
    if (sol->expect == "error") {
        EXPECT_EQ(o.error.reason, c.error.reason);
        EXPECT_EQ(o.error.reporter, c.error.reporter);
        EXPECT_EQ(o.error.other, c.error.other);
    }
    expectBackToArrangement(session, sol->text);

    // The reset board runs the same way again.
    session.send("Play");
    const RunOutcome again = finishRun(session, sol->expect == "timeout" ? 60 : 600);
    EXPECT_EQ(again.result, o.result);
    EXPECT_EQ(again.frames, o.frames);
}

const ErrorParties kWrongPattern{"wrong pattern", "Collector", ""};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Mechanics, ModuleKindLevels, testing::Values(
    // The mover shifts two blocks and a pusher together, and a switcher turns it round every
    // cycle so that it pulls them back; the pusher serves the second collector only from its
    // forward cell.
    LevelCase{"mover_line.json", "shuttle flipped every cycle", {6, 6}},
    // Without the pull back the pusher is shifted off its post after one delivery.
    LevelCase{"mover_line.json", "without the switcher the pusher never comes back", {}, 1, 1},
    // Each collector wants the generator's pattern turned one step, one each way.
    LevelCase{"rotator_sweep.json", "one each way", {6, 6}},
    LevelCase{"rotator_sweep.json", "pushed across unturned", {}, -1, 0, kWrongPattern},
    // A spinner lines a block up; two spinners turn a pusher between two lines in turn.
    LevelCase{"spinner_turns.json", "spun into line"},
    LevelCase{"spinner_turns.json", "the block is not turned", {}, -1, 0, kWrongPattern},
    LevelCase{"switcher_flip.json", "flipped every cycle", {6, 6}},
    LevelCase{"switcher_flip.json", "without the switcher one collector gets everything", {}, 0, 0},
    // An exclusive-or merge, and one that cancels every piece into a blank block.
    LevelCase{"combiner_merge.json", "merged on both combiners", {6, 6}},
    LevelCase{"combiner_merge.json", "no combiner on the first station", {}, -1, 0,
              {"collision", "UnitB", "UnitB"}},
    LevelCase{"mover_into_blocked.json", "shifted into the wall", {}, -1, 0,
              {"blocked cell", "Block", "UnitB"}},
    LevelCase{"rotator_onto_module.json", "swept onto the pusher", {}, -1, 0,
              {"collision", "UnitB", "PushPull"}},
    LevelCase{"module_into_combiner.json", "pushed onto the combiner", {}, -1, 0,
              {"collision", "CombinerCollider", "PushPull"}},
    LevelCase{"modules_meet.json", "pushed onto a spinner", {}, -1, 0,
              {"collision", "PushPull", "Spinner"}},
    LevelCase{"all_kinds.json", "merge, spin, sweep and shift", {6}}));
// clang-format on

}  // namespace
