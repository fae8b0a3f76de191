#include "tools/solver.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::solver;
using hm::test::sides;
using hm::test::smallBoard;

namespace {

std::vector<LevelDescription> builtInLevels() {
    std::vector<LevelDescription> out;
    for (int n = 1; n <= 121; ++n) {
        const auto path = levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, n);
        if (std::filesystem::exists(path)) out.push_back(loadLevelFile(path).value());
    }
    return out;
}

int moduleCount(const std::string& text) {
    const auto a = arrangementOf(text);
    return a ? static_cast<int>(a->modules.size()) : -1;
}

std::optional<int> referenceModules(const LevelDescription& d) {
    std::optional<int> best;
    for (const auto& s : d.solutions)
        if (s.expect == "complete") best = std::min(best.value_or(1000), moduleCount(s.text));
    return best;
}

// Generator two cells below the collector with one free cell between them and one free cell
// beyond each end: a pusher below and a puller above take a block across, and no single module
// can, because a module that nothing moves carries blocks between two fixed points only.
LevelDescription twoStepLine() {
    LevelDescription d =
        smallBoard({{2, 3}, {2, 5}, {2, 7}}, {2, 4}, sides({1, 4}), {2, 6}, sides({1, 4}));
    d.LUnits = 3;
    return d;
}

SolveOptions quick(int maxModules) {
    SolveOptions o;
    o.maxModules = maxModules;
    o.seconds = 120;
    o.jobs = 2;
    o.dataDir = HEXMACHINA_SOURCE_DATA_DIR;
    return o;
}

}  // namespace

// The screen may only rule out what cannot work: no reference solution of any level is caught.
TEST(SolverScreen, NeverRulesOutAWorkingMachine) {
    int checked = 0;
    for (const auto& d : builtInLevels()) {
        EXPECT_TRUE(patternsPossible(d)) << "level " << d.level;
        for (const auto& s : d.solutions) {
            if (s.expect != "complete") continue;
            const auto a = arrangementOf(s.text);
            ASSERT_TRUE(a) << "level " << d.level << ": " << s.text;
            EXPECT_NE(screen(d, *a), Screen::Unreachable) << "level " << d.level << ": " << s.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 121);
}

TEST(SolverScreen, RulesOutMachinesThatCannotDeliver) {
    const LevelDescription d = twoStepLine();
    Arrangement a;
    a.order = {1};
    a.phase = {1};
    // The pusher alone takes the block halfway; turned away it touches nothing.
    a.modules = {{Kind::PushPull, {2, 3}, 0, true}};
    EXPECT_EQ(screen(d, a), Screen::Unreachable);
    a.modules = {{Kind::PushPull, {2, 3}, 3, true}};
    EXPECT_EQ(screen(d, a), Screen::Unreachable);
    // Both halves together reach the collector.
    a.modules = {{Kind::PushPull, {2, 3}, 0, true}, {Kind::PushPull, {2, 7}, 3, false}};
    a.order = {1, 2};
    a.phase = {1, 1};
    EXPECT_EQ(screen(d, a), Screen::Run);
    // The same with the puller pushing instead delivers nothing, and the screen knows it...
    a.modules[1].push = true;
    EXPECT_EQ(screen(d, a), Screen::Unreachable);
    // ...unless a switcher could flip it.
    LevelDescription withSwitcher = d;
    withSwitcher.cells.push_back({3, 7});
    a.modules.push_back({Kind::Switcher, {3, 7}, 0, true});
    a.order = {1, 2, 3};
    a.phase = {1, 1, 1};
    EXPECT_EQ(screen(withSwitcher, a), Screen::Run);
}

TEST(SolverScreen, PatternsNeedATurningKindOrACombiner) {
    struct Case {
        SidePattern generator, collector;
        bool rotator, combiner, possible;
    };
    const Case cases[] = {
        {sides({1, 4}), sides({1, 4}), false, false, true},
        {sides({1}), sides({2}), false, false, false},  // a turn is needed and none is allowed
        {sides({1}), sides({2}), true, false, true},
        {sides({1, 4}), sides({1, 2}), true, false,
         false},                                            // no turn makes opposite sides adjacent
        {sides({1, 4}), sides({1, 2}), false, true, true},  // a merge might
    };
    for (const Case& c : cases) {
        LevelDescription d = smallBoard({{2, 5}}, {2, 6}, c.generator, {2, 7}, c.collector);
        d.Rotator = c.rotator;
        d.Combiner = c.combiner;
        EXPECT_EQ(patternsPossible(d), c.possible);
    }
}

// Leaving out schedules that act alike must keep one that works for every known machine: with
// each reference solution's modules in place, some schedule of the list completes the level.
TEST(SolverSchedules, KeepAScheduleForEveryReferenceMachine) {
    EXPECT_EQ(schedules(1).size(), 1u);
    EXPECT_EQ(schedules(2).size(), 8u);
    int checked = 0;
    for (const auto& d : builtInLevels()) {
        for (const auto& s : d.solutions) {
            if (s.expect != "complete") continue;
            auto a = arrangementOf(s.text);
            ASSERT_TRUE(a);
            const int n = static_cast<int>(a->modules.size());
            if (n < 2 || n > 3) continue;
            auto runner = makeEngineRunner(d, HEXMACHINA_SOURCE_DATA_DIR, 120, true);
            bool completes = false;
            for (const Schedule& sc : schedules(n)) {
                a->order = sc.order;
                a->phase = sc.phase;
                if (runner->run(solutionText(*a)).verdict == Verdict::Complete) {
                    completes = true;
                    break;
                }
            }
            EXPECT_TRUE(completes) << "level " << d.level << ": " << s.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// A board reused for the next candidate must run it exactly as a freshly built one: the
// reference solutions and variants of them that fail in different ways, on a few levels.
TEST(SolverRunner, AReusedBoardRunsLikeAFreshOne) {
    for (int level : {14, 20, 30, 47, 60, 89, 103}) {
        const LevelDescription d =
            loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, level)).value();
        auto reused = makeEngineRunner(d, HEXMACHINA_SOURCE_DATA_DIR, 60, true);
        auto fresh = makeEngineRunner(d, HEXMACHINA_SOURCE_DATA_DIR, 60, false);
        std::vector<std::string> texts;
        for (const auto& s : d.solutions) {
            texts.push_back(s.text);
            auto a = arrangementOf(s.text);
            for (std::size_t i = 0; i < a->modules.size(); ++i) {
                Arrangement turned = *a, flipped = *a;
                turned.modules[i].dir = (turned.modules[i].dir + 1) % 6;
                if (flipped.modules[i].kind != Kind::Switcher)
                    flipped.modules[i].push = !flipped.modules[i].push;
                texts.push_back(solutionText(turned));
                texts.push_back(solutionText(flipped));
            }
        }
        std::set<Verdict> verdicts;
        for (const auto& t : texts) {
            const CandidateResult a = reused->run(t), b = fresh->run(t);
            EXPECT_EQ(a.verdict, b.verdict) << "level " << level << ": " << t;
            EXPECT_EQ(a.frames, b.frames) << "level " << level << ": " << t;
            EXPECT_EQ(a.score, b.score);
            verdicts.insert(a.verdict);
        }
        EXPECT_TRUE(verdicts.count(Verdict::Complete)) << level;
        EXPECT_GE(verdicts.size(), 2u) << "level " << level << " tried only one kind of ending";
    }
}

TEST(SolverRunner, StopsAtTheFirstErrorAndAtARepeatedState) {
    const LevelDescription d = loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 1)).value();
    auto runner = makeEngineRunner(d, HEXMACHINA_SOURCE_DATA_DIR, 600, true);
    const CandidateResult done = runner->run("PushPull;0;1;True;1;6;9");
    EXPECT_EQ(done.verdict, Verdict::Complete);
    EXPECT_EQ(done.score, 2);
    // Pulling finds nothing: the board never changes, which shows after one cycle of two
    // phases, not after the ten minutes of game time allowed.
    const CandidateResult idle = runner->run("PushPull;0;1;False;1;6;9");
    EXPECT_EQ(idle.verdict, Verdict::Repeat);
    EXPECT_LT(idle.frames, 60);
    // Pushed the other way the block goes into a blocked cell.
    const CandidateResult wrong = runner->run("PushPull;60;1;True;1;6;9");
    EXPECT_NE(wrong.verdict, Verdict::Complete);
    EXPECT_NE(wrong.verdict, Verdict::Timeout);
}

TEST(Solver, FindsTheKnownOptimumOfAHandMadeBoardAndProvesIt) {
    const SolveResult r = solve(twoStepLine(), quick(3));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.modules, 2);
    EXPECT_EQ(r.score, 1);
    EXPECT_TRUE(r.exhaustive);
    EXPECT_EQ(r.exhaustiveUpTo, 1);
    GameSession session(HEXMACHINA_SOURCE_DATA_DIR);
    const RunOutcome o = runLevel(session, twoStepLine(), r.solution);
    EXPECT_EQ(o.result, "complete") << r.solution;
    EXPECT_EQ(o.frames, r.frames);
}

TEST(Solver, SaysSoWhenNothingUpToTheLimitCanWork) {
    // One pusher cannot cross two cells, whatever else: exhaustive, nothing found.
    const SolveResult one = solve(twoStepLine(), quick(1));
    EXPECT_FALSE(one.found);
    EXPECT_TRUE(one.exhaustive);
    EXPECT_EQ(one.exhaustiveUpTo, 1);
    EXPECT_GT(one.pruned + one.candidates, 0);
    // Without a turning kind a block never shows another pattern: nothing needs running.
    LevelDescription d = twoStepLine();
    d.collectors[0].pattern = sides({2, 5});
    const SolveResult none = solve(d, quick(2));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.exhaustive);
    EXPECT_EQ(none.candidates, 0);
}

// A runner that cannot decide one-module machines, as a slow machine past the time limit.
class UndecidedSingles : public CandidateRunner {
  public:
    explicit UndecidedSingles(const LevelDescription& d)
        : inner_(makeEngineRunner(d, HEXMACHINA_SOURCE_DATA_DIR, 60, true)) {}
    CandidateResult run(const std::string& text) override {
        if (moduleCount(text) == 1) return {Verdict::Timeout, 3600, 0};
        return inner_->run(text);
    }

  private:
    std::unique_ptr<CandidateRunner> inner_;
};

TEST(Solver, AnUndecidedRunLeavesTheAnswerUnproven) {
    SolveOptions o = quick(3);
    o.runnerFactory = [](const LevelDescription& d) {
        return std::make_unique<UndecidedSingles>(d);
    };
    // Level 27 has single modules that pass the screen and run, and one of them completes.
    const SolveResult r =
        solve(loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 27)).value(), o);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.modules, 2);
    EXPECT_GT(r.undecided, 0);
    EXPECT_FALSE(r.exhaustive);
    EXPECT_EQ(r.exhaustiveUpTo, 0);
}

TEST(Solver, AnOutOfTimeSearchClaimsNothing) {
    SolveOptions o = quick(3);
    o.seconds = 0.001;
    const LevelDescription d =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 121)).value();
    const SolveResult r = solve(d, o);
    EXPECT_FALSE(r.exhaustive);
    EXPECT_LT(r.exhaustiveUpTo, 3);
}

// On every level whose reference needs at most two modules the search is small enough to
// finish: it finds as few modules or fewer, and proves that no fewer will do.
class SmallLevels : public ::testing::TestWithParam<int> {};

TEST_P(SmallLevels, SolverMatchesOrBeatsTheReferenceExhaustively) {
    const LevelDescription d =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, GetParam())).value();
    const int ref = *referenceModules(d);
    const SolveResult r = solve(d, quick(ref));
    ASSERT_TRUE(r.found);
    EXPECT_LE(r.modules, ref);
    EXPECT_TRUE(r.exhaustive);
    EXPECT_EQ(r.undecided, 0);
    EXPECT_EQ(r.mismatches, 0);
    EXPECT_EQ(moduleCount(r.solution), r.modules);
    GameSession session(HEXMACHINA_SOURCE_DATA_DIR);
    const RunOutcome o = runLevel(session, d, r.solution);
    EXPECT_EQ(o.result, "complete");
    EXPECT_EQ(o.score, r.score);
    EXPECT_EQ(r.score, std::max(0, d.LUnits - r.modules));
}

INSTANTIATE_TEST_SUITE_P(Levels, SmallLevels, ::testing::ValuesIn([] {
                             std::vector<int> out;
                             for (const auto& d : builtInLevels())
                                 if (referenceModules(d).value_or(99) <= 2) out.push_back(d.level);
                             return out;
                         }()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// ---------------------------------------------------------------------------------------------
// The subcommand.

namespace {

struct Ran {
    int exitCode = -1;
    std::string out;
};

Ran hexmachina(const std::string& args) {
    const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" +
                            HEXMACHINA_SOURCE_DATA_DIR + "' " + args + " 2>&1";
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(SolveCommand, PrintsTheBestSolutionAsJsonAndRunConfirmsIt) {
    const Ran r = hexmachina("solve 2 --json --jobs 2");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["modules"], 2);
    EXPECT_EQ(j["score"], 2);
    EXPECT_EQ(j["exhaustive"], true);
    EXPECT_GT(j["frames"].get<long long>(), 0);
    EXPECT_GT(j["candidates"].get<long long>(), 0);
    const std::string solution = j["solution"].get<std::string>();
    const Ran run = hexmachina("run 2 --json --solution '" + solution + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const auto o = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(o["result"], "complete");
    EXPECT_EQ(o["frames"], j["frames"]);
}

TEST(SolveCommand, ExitsWithOneWhenNothingIsFound) {
    const auto path = std::filesystem::temp_directory_path() / "solver_no_turns.json";
    std::ofstream(path) << R"({"version": 1, "level": 5, "LUnits": 3, "cells": [[2, 5]],
        "generators": [{"cell": [2, 6], "sides": [1]}], "collectors": [{"cell": [2, 7], "sides": [2]}],
        "solutions": [{"expect": "timeout", "text": "PushPull;0;1;False;1;6;9"}]})";
    const Ran r = hexmachina("solve --level-file '" + path.string() + "' --max-modules 2 --json");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_TRUE(j["solution"].is_null());
    EXPECT_TRUE(j["modules"].is_null());
    EXPECT_EQ(j["exhaustive"], true);
    std::filesystem::remove(path);
}

TEST(SolveCommand, RefusesBadUsageWithExitTwo) {
    for (const char* args :
         {"solve", "solve 1 --all", "solve 1 --seconds nan", "solve 1 --seconds inf",
          "solve 1 --seconds -1", "solve 1 --max-modules 0", "solve 1 --jobs 100000", "solve 122",
          "solve --level-file /nonexistent/level.json"}) {
        const Ran r = hexmachina(args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
        EXPECT_FALSE(r.out.empty()) << args << " gives a reason";
    }
}
