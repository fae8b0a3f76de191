// Whole runs of the built-in levels, headless: how many simulated frames per second of wall
// time one core manages.
#include <benchmark/benchmark.h>

#include "board/run_state.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/level_run.hpp"

namespace {

using namespace hm;

struct Case {
    int level;
    const char* solution;
};

// Level 14 with its orders 2 and 3 exchanged, level 20 with phase mode 3 on order 2, level 47
// as it ships.
constexpr Case kCases[] = {
    {14,
     "PushPull;240;2;False;1;3.24;15.36*PushPull;120;4;False;1;8.76;15.36*PushPull;0;1;True;1;6;10."
     "59*PushPull;180;3;False;1;6;15.36"},
    {20,
     "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
     "57"},
    {47,
     "PushPull;0;1;True;1;6;10.59*PushPull;300;2;True;1;4.62;9.8*PushPull;120;3;True;3;8.76;12.18*"
     "PushPull;300;4;False;1;3.24;12.18*PushPull;120;5;False;1;10.14;16.16"},
};

void BM_RunLevel(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    GameSession session;
    // Second argument: 1 steps idle frames in one go, as run and verify do.
    session.setFastForward(state.range(1) != 0);
    const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), c.level)).value();
    long long frames = 0;
    for (auto _ : state) {
        const RunOutcome o = runLevel(session, level, c.solution);
        if (o.result != "complete") state.SkipWithError("the run did not complete");
        frames += o.frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_run"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.SetLabel("level " + std::to_string(c.level) + (state.range(1) ? ", fast-forward" : ""));
}

// Opening a level on its own: what runLevel does before the first Play, the old board going
// first, then the builder's second pass. Level 47 with its shipped arrangement.
void BM_OpenLevel(benchmark::State& state) {
    const Case& c = kCases[2];
    GameSession session;
    const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), c.level)).value();
    for (auto _ : state) {
        runState(session.world()) = RunState{};
        session.openLevel(level, c.solution);
        session.step();
    }
    state.SetLabel("level " + std::to_string(c.level));
}

// One cargo block made and taken away, as a generator and a collector do it during a run: the
// block's whole hierarchy built in the storage the last one left, started, then removed at the
// end of a frame. Off the board, so that it meets nothing; level 47 open around it.
void BM_CargoTurnover(benchmark::State& state) {
    GameSession session;
    const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), 47)).value();
    session.openLevel(level, level.solutions.front().text);
    session.step();
    Scene& scene = session.world().scene();
    const Template& block = *session.pieces().block;
    for (auto _ : state) {
        GameObject& b = scene.instantiate(block, {-40, -40, 0});
        scene.runStarts();
        scene.destroy(b);
        scene.removeDestroyed();
    }
}

}  // namespace

BENCHMARK(BM_OpenLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CargoTurnover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunLevel)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
