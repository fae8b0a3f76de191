// One frame of the game band mid-run on level 47: the world's step and the picture painted into
// the recording canvas (what the painter itself costs, without pixels). The window's part with
// real pixels is in bench/sdl/.
#include <benchmark/benchmark.h>

#include "board/run_state.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/painter.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace {

using namespace hm;

void BM_GameFrame(benchmark::State& state) {
    GameSession session;
    const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), 47)).value();
    session.openLevel(level, level.solutions.front().text);
    session.step();
    RecordingCanvas canvas(540, 960);
    session.headless().setCanvas(&canvas);
    session.send("Play");
    for (int i = 0; i < 120; ++i) session.step();
    int frames = 0;
    for (auto _ : state) {
        if (runState(session.world()).complete || ++frames > 1200) {
            state.PauseTiming();
            session.send("Stop");
            for (int i = 0; i < 60; ++i) session.step();
            session.send("Play");
            for (int i = 0; i < 120; ++i) session.step();
            frames = 0;
            state.ResumeTiming();
        }
        session.step();  // update, then paint into the canvas
    }
    state.counters["items_drawn"] = static_cast<double>(canvas.items().size());
}

}  // namespace

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);
