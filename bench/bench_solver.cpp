// Candidates per second of the solver's search, on one core and on four, for three levels
// of different sizes: a small board with one kind, a middle one with three, and the largest
// board with every kind and the combiner. Each iteration is a fixed-length slice of a search
// over two-module arrangements; the counters give candidates run and ruled out per second.
#include <benchmark/benchmark.h>

#include "scene/level_file.hpp"
#include "tools/solver.hpp"

namespace {

using namespace hm;

constexpr int kLevels[] = {8, 40, 121};

void BM_SolverSearch(benchmark::State& state) {
    const int level = kLevels[state.range(0)];
    // Four threads rather than every core: the machines these figures come from are shared.
    const int jobs = static_cast<int>(state.range(1));
    const LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), level)).value();
    solver::SolveOptions o;
    o.maxModules = 2;
    o.seconds = 2.0;
    o.jobs = jobs;
    long long run = 0, pruned = 0;
    double seconds = 0;
    for (auto _ : state) {
        const solver::SolveResult r = solver::solve(d, o);
        run += r.candidates;
        pruned += r.pruned;
        seconds += r.seconds;
    }
    state.counters["candidates_per_second"] = static_cast<double>(run) / seconds;
    state.counters["ruled_out_per_second"] = static_cast<double>(pruned) / seconds;
    state.counters["threads"] = jobs;
    state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(d.cells.size()) +
                   " free cells");
}

// Building the board for every candidate against replacing the arrangement on a built one.
void BM_CandidateRun(benchmark::State& state) {
    const LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), 40)).value();
    auto runner = solver::makeEngineRunner(d, findDataDir(), 60, state.range(0) == 1);
    // The level's own solution, or a lone pusher that finds nothing: most candidates end so.
    const std::string text =
        state.range(1) == 0 ? d.solutions.front().text : "PushPull;0;1;True;1;6;4.23";
    long long frames = 0;
    for (auto _ : state) frames += runner->run(text).frames;
    state.counters["frames_per_run"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(state.range(0) == 1 ? "reused board" : "fresh board") +
                   (state.range(1) == 0 ? ", full run" : ", idle candidate"));
}

}  // namespace

BENCHMARK(BM_SolverSearch)
    ->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_CandidateRun)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
