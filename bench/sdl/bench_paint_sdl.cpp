// The paint of one game window frame, level 47 mid-run: the scene drawn into the window's canvas
// and handed to the renderer's queue (the frame is not shown), with the heap allocations the paint
// makes, both the program's own (operator new) and SDL's (SDL_malloc and its kin), per frame. Run
// it with SDL_VIDEODRIVER=dummy, or under Xvfb. The counters give the median and 99th percentile
// of the paint in microseconds and the allocations per painted frame, at the phone size the
// layout is made for and at a desktop size, each at UI scale 100 and 200.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "../heap_count.hpp"
#include "../level47_run.hpp"
#include "bench_window.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/palette.hpp"

namespace {
std::atomic<long long> gSdlAllocations{0};
}  // namespace

namespace {

using namespace hm;

void* countedMalloc(std::size_t n) {
    gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void* countedCalloc(std::size_t count, std::size_t n) {
    gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::calloc(count, n);
}
void* countedRealloc(void* p, std::size_t n) {
    gSdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(p, n);
}

// SDL's allocator is swapped before anything of SDL's is allocated; the counting one hands out
// the same malloc memory, so what SDL allocated before or frees after is all the same to it.
const bool gSdlCounted = [] {
    SDL_SetMemoryFunctions(countedMalloc, countedCalloc, countedRealloc, std::free);
    return true;
}();

void BM_PaintSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    bench::Level47Run run;
    GameSession& session = run.session;
    setUiScale(session.world(), static_cast<int>(state.range(2)));
    auto window = bench::openBenchWindow(state, width, height);
    if (!window) return;
    Camera& cam = session.world().camera();
    fitCamera(cam, width, height);
    run.start();
    // A few frames first, uncounted: the text cache fills with the labels on show.
    for (int i = 0; i < 10; ++i) {
        session.step();
        window->present(session.scene(), cam);
    }
    std::vector<double> micros;
    long long news = 0, sdlAllocations = 0;
    for (auto _ : state) {
        run.keepRunning(state);
        state.PauseTiming();
        session.step();
        state.ResumeTiming();
        const long long newsBefore = bench::heapAllocations();
        const long long sdlBefore = gSdlAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        window->paint(session.scene(), cam);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        news += bench::heapAllocations() - newsBefore;
        sdlAllocations += gSdlAllocations.load(std::memory_order_relaxed) - sdlBefore;
        state.PauseTiming();
        window->show();
        state.ResumeTiming();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["new_per_frame"] = static_cast<double>(news) / frames;
    state.counters["sdl_alloc_per_frame"] = static_cast<double>(sdlAllocations) / frames;
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}

}  // namespace

BENCHMARK(BM_PaintSdl)
    ->ArgNames({"w", "h", "ui"})
    ->Args({540, 960, 100})
    ->Args({540, 960, 200})
    ->Args({1920, 1080, 100})
    ->Args({1920, 1080, 200})
    ->Unit(benchmark::kMicrosecond);
