// One frame of a run in its steady state, level 47: time per frame and heap allocations per
// frame. The allocation count comes from this program's own operator new (heap_count.cpp).
#include <benchmark/benchmark.h>

#include "heap_count.hpp"
#include "level47_run.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace {

using namespace hm;

constexpr int kWarmRuns = 3;

void BM_SteadyFrame(benchmark::State& state) {
    bench::Level47Run run;
    // A few whole runs first, untimed and uncounted: a session's first runs fill what the scene
    // keeps for the cargo to come (removed objects' storage, list room, component memory), and
    // the figure is about every run after those.
    for (int cycle = 0; cycle < kWarmRuns; ++cycle) {
        run.start();
        for (int f = 0; f < 1200; ++f) {
            const RunState& rs = runState(run.session.world());
            if (rs.complete || rs.error) break;
            run.session.step();
        }
        run.session.send("Stop");
        for (int i = 0; i < 60; ++i) run.session.step();
    }
    run.start();
    long long allocations = 0;
    for (auto _ : state) {
        run.keepRunning(state);
        const long long before = bench::heapAllocations();
        run.session.step();
        allocations += bench::heapAllocations() - before;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SteadyFrame);
