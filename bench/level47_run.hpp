#pragma once

// Level 47 with its built-in arrangement, running: what the frame benchmarks time, one frame at
// a time, always mid-run.
#include <benchmark/benchmark.h>

#include "board/run_state.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace hm::bench {

struct Level47Run {
    GameSession session;
    int frames = 0;

    Level47Run() {
        const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), 47)).value();
        session.openLevel(level, level.solutions.front().text);
        session.step();
    }
    // Plays and steps into the run.
    void start() {
        session.send("Play");
        for (int i = 0; i < 120; ++i) session.step();
    }
    // Before each timed frame: a run that has ended, or gone on long, starts over from the same
    // point, untimed, so that every timed frame is a frame of a run.
    void keepRunning(benchmark::State& state) {
        const RunState& rs = runState(session.world());
        if (!rs.complete && !rs.error && ++frames <= 1200) return;
        state.PauseTiming();
        session.send("Stop");
        for (int i = 0; i < 60; ++i) session.step();
        start();
        frames = 0;
        state.ResumeTiming();
    }
};

}  // namespace hm::bench
