// Frames of the level select while the player pages through it, painted and shown in the game
// window: the world's step with a scripted finger swiping page after page, then the scene drawn.
// Run it with SDL_VIDEODRIVER=dummy, or under Xvfb, for the software renderer; the counters give
// the median and the 99th percentile of the frame time in microseconds at each window size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench_window.hpp"
#include "persistence/page_view.hpp"
#include "platform/camera.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "presentation/cam.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/palette.hpp"

namespace {

using namespace hm;

// A swipe every 45 frames: the finger goes down on the pages, crosses most of a page in 12
// frames and lifts; the pages then snap and glide. It turns towards the last page and back.
constexpr int kSwipeEvery = 45;
constexpr int kSwipeFrames = 12;

struct Pager {
    MemorySettingsStore store;
    GameSession session{findDataDir(), &store};
    int frame = 0;
    int direction = -1;  // the finger moves left: the next page comes in

    Pager(int width, int height) {
        fitCamera(session.world().camera(), width, height);
        session.step();
        session.showMainMenu();
        if (GameObject* cam = session.scene().findWithTag("MainCamera"))
            session.scene().send(*cam, "MoveToPos", std::string("LevelSelect"));
        for (int i = 0; i < 150; ++i) session.step();
    }
    // Queues the finger's events for the coming frame.
    void script() {
        const int phase = frame % kSwipeEvery;
        if (phase == 0) {
            const PageView* pv = session.scene().findWithTag(kTagPageView)->get<PageView>();
            if (pv->page() == pv->pageCount - 1) direction = 1;
            if (pv->page() == 0) direction = -1;
        }
        if (phase > kSwipeFrames) return;
        const float y = kLevelSelectY + 2.0f;
        const float from = 6.0f - direction * 3.5f;
        const float x = from + direction * 7.0f * static_cast<float>(phase) / kSwipeFrames;
        const auto kind = phase == 0              ? PointerEvent::Kind::Down
                          : phase == kSwipeFrames ? PointerEvent::Kind::Up
                                                  : PointerEvent::Kind::Move;
        session.headless().add({session.world().frameCount(), kind, {x, y}, true});
    }
};

void BM_LevelSelectPagingSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Pager pager(width, height);
    auto window = bench::openBenchWindow(state, width, height);
    if (!window) return;
    // The whole frame, and the world's step alone, so that a slow frame says where it went.
    std::vector<double> micros, stepMicros;
    using Clock = std::chrono::steady_clock;
    const auto us = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    for (auto _ : state) {
        pager.script();
        const auto t0 = Clock::now();
        pager.session.step();
        const auto t1 = Clock::now();
        window->present(pager.session.scene(), pager.session.world().camera());
        const auto t2 = Clock::now();
        micros.push_back(us(t2 - t0));
        stepMicros.push_back(us(t1 - t0));
        ++pager.frame;
    }
    const auto percentile = [](std::vector<double>& v, std::size_t pct) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * pct / 100)];
    };
    if (!micros.empty()) {
        state.counters["p50_us"] = percentile(micros, 50);
        state.counters["p99_us"] = percentile(micros, 99);
        state.counters["step_p50_us"] = percentile(stepMicros, 50);
        state.counters["step_p99_us"] = percentile(stepMicros, 99);
    }
}

}  // namespace

BENCHMARK(BM_LevelSelectPagingSdl)
    ->Args({540, 960})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1200);
