// A whole run of the test board that puts every module kind and a combiner to work at once,
// headless: simulated frames per second of wall time on one core.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/level_run.hpp"

namespace {

using namespace hm;

void BM_RunLevelAllKinds(benchmark::State& state) {
    const auto file = std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR).parent_path() / "tests" /
                      "levels" / "all_kinds.json";
    const LevelDescription level = loadLevelFile(file).value();
    GameSession session;
    // The argument: 1 steps idle frames in one go, as run and verify do.
    session.setFastForward(state.range(0) != 0);
    long long frames = 0;
    for (auto _ : state) {
        const RunOutcome o = runLevel(session, level, level.solutions.front().text);
        if (o.result != "complete") state.SkipWithError("the run did not complete");
        frames += o.frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_run"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) ? "all_kinds, fast-forward" : "all_kinds");
}

}  // namespace

BENCHMARK(BM_RunLevelAllKinds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
