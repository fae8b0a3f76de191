// Every reference solution of a full set of 121 levels, as `verify` runs them, with 1 to N
// threads. Until all level files exist the set is made of the shipped levels, renumbered
// (their lesson arrangements included, the long timeout runs among them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "scene/level_file.hpp"
#include "tools/reference_runs.hpp"

namespace {

using namespace hm;

std::vector<LevelDescription> fullSet() {
    const auto data = findDataDir();
    std::vector<LevelDescription> shipped, out;
    for (int n = 1; n <= 121; ++n)
        if (std::filesystem::exists(levelFilePath(data, n)))
            shipped.push_back(loadLevelFile(levelFilePath(data, n)).value());
    if (shipped.size() == 121 || shipped.empty()) return shipped;
    for (int n = 1; n <= 121; ++n) {
        LevelDescription d = shipped[static_cast<std::size_t>(n) % shipped.size()];
        d.level = n;
        out.push_back(std::move(d));
    }
    return out;
}

void BM_VerifyAllLevels(benchmark::State& state) {
    static const std::vector<LevelDescription> levels = fullSet();
    const auto data = findDataDir();
    std::size_t solutions = 0;
    for (auto _ : state) {
        const auto runs = runReferences(levels, data, static_cast<unsigned>(state.range(0)));
        for (const auto& r : runs)
            if (!r.ok) state.SkipWithError("a reference solution failed");
        solutions = runs.size();
    }
    state.counters["solutions"] = static_cast<double>(solutions);
    state.SetLabel(std::to_string(levels.size()) + " levels, " + std::to_string(state.range(0)) +
                   " threads");
}

}  // namespace

BENCHMARK(BM_VerifyAllLevels)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
