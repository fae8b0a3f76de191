#pragma once

// A window for the drawing benchmarks: no vsync (the figure is the work, not the pacing), the
// game's background, and the benchmark skipped with SDL's reason when no window can be opened.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/sdl/sdl_window.hpp"
#include "scene/palette.hpp"

namespace hm::bench {

inline std::unique_ptr<SdlWindow> openBenchWindow(benchmark::State& state, int width = 540,
                                                  int height = 960) {
    WindowOptions options;
    options.vsync = false;
    options.width = width;
    options.height = height;
    auto opened = SdlWindow::open(options);
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return nullptr;
    }
    auto window = std::move(opened).value();
    window->setBackground(palette::kBackground);
    return window;
}

}  // namespace hm::bench
