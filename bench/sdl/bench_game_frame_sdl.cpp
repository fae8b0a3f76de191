// One frame of the game band mid-run on level 47 painted with real pixels: the world's step,
// then the scene painted and shown in the game window at the phone size the layout is made for
// (run it with SDL_VIDEODRIVER=dummy, or under Xvfb, for the software renderer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../level47_run.hpp"
#include "bench_window.hpp"
#include "platform/canvas.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/palette.hpp"

namespace {

using namespace hm;

void BM_GameFrameSdl(benchmark::State& state) {
    bench::Level47Run run;
    GameSession& session = run.session;
    run.start();
    auto window = bench::openBenchWindow(state);
    if (!window) return;
    std::vector<double> micros;
    for (auto _ : state) {
        run.keepRunning(state);
        const auto t0 = std::chrono::steady_clock::now();
        session.step();
        window->present(session.scene(), session.world().camera());
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}

}  // namespace

BENCHMARK(BM_GameFrameSdl)->Unit(benchmark::kMillisecond);
