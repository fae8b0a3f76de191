// The screens: start-up to an interactive main menu, and frame time on the level select while
// its pages are swiped (each frame timed on its own, p50 and p99 reported).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/memory_settings_store.hpp"
#include "presentation/cam.hpp"
#include "scene/game_session.hpp"

namespace {

using namespace hm;

// From nothing to the main menu taking taps: the session with every standing object, the
// data manager's first frame (records created) and the camera on the menu.
void BM_StartToMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        MemorySettingsStore store;
        GameSession session({}, &store);
        session.step();
        session.showMainMenu();
        session.step();
        benchmark::DoNotOptimize(session.world().frameCount());
    }
}
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond);

// One swipe after another across the level select, a page each way.
void BM_LevelSelectPagingFrame(benchmark::State& state) {
    MemorySettingsStore store;
    GameSession session({}, &store);
    session.step();
    session.showMainMenu();
    session.scene().send(*session.scene().findWithTag("MainCamera"), "MoveToPos",
                         std::string("LevelSelect"));
    for (int i = 0; i < 150; ++i) session.step();
    const Camera& cam = session.world().camera();
    std::vector<double> frames;
    int direction = -1;
    for (auto _ : state) {
        const long long f = session.world().frameCount();
        const Vec2 from{6.0f - 3.0f * static_cast<float>(direction), kLevelSelectY};
        const Vec2 to{6.0f + 3.0f * static_cast<float>(direction), kLevelSelectY};
        session.headless().add({f, PointerEvent::Kind::Down, cam.worldToScreen(from)});
        for (int i = 1; i <= 12; ++i)
            session.headless().add(
                {f + i, PointerEvent::Kind::Move,
                 cam.worldToScreen(from + (to - from) * (static_cast<float>(i) / 12))});
        session.headless().add({f + 13, PointerEvent::Kind::Up, cam.worldToScreen(to)});
        for (int i = 0; i < 60; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            session.step();
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        direction = -direction;
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["p50_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    }
}
BENCHMARK(BM_LevelSelectPagingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
