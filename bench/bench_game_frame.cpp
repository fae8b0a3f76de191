// One frame of the game band mid-run on level 47: the world's step and the picture painted into
// the recording canvas (what the painter itself costs, without pixels). The window's part with
// real pixels is in bench/sdl/.
#include <benchmark/benchmark.h>

#include "level47_run.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/painter.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace {

using namespace hm;

void BM_GameFrame(benchmark::State& state) {
    bench::Level47Run run;
    RecordingCanvas canvas(540, 960);
    run.session.headless().setCanvas(&canvas);
    run.start();
    for (auto _ : state) {
        run.keepRunning(state);
        run.session.step();  // update, then paint into the canvas
    }
    state.counters["items_drawn"] = static_cast<double>(canvas.items().size());
}

}  // namespace

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);
