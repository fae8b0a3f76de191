#include "platform/sdl/window_host.hpp"

#include <SDL.h>

#include "platform/sdl/sdl_window.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

namespace hm {

WindowHost::WindowHost(World& world, SdlWindow& window, bool paced)
    : Host(world), window_(&window), paced_(paced) {
    frequency_ = SDL_GetPerformanceFrequency();
    period_ = static_cast<std::uint64_t>(static_cast<double>(frequency_) * kFrameSeconds);
    // Vsync keeps the game's time only on a 60 Hz display; anything else waits on the clock.
    vsyncPaces_ = window.vsyncPacesAtSixty();
    next_ = SDL_GetPerformanceCounter() + period_;
    setWindowControl(world, &window);
    setClipboard(world, &clipboard_);
}

WindowHost::~WindowHost() {
    if (windowControl(world()) == window_) setWindowControl(world(), nullptr);
    setClipboard(world(), nullptr);
}

bool WindowHost::readInput() {
    if (stopRequested_) return false;
    frameStart_ = SDL_GetPerformanceCounter();
    return window_->pumpEvents(world().input());
}

void WindowHost::endFrame() {
    window_->present(world().scene(), world().camera());
    if (paced_) pace();
}

void WindowHost::pace() {
    auto now = [] { return SDL_GetPerformanceCounter(); };
    auto waitUntil = [&](std::uint64_t target) {
        const std::uint64_t t = now();
        if (t >= target) return;
        const double ms =
            static_cast<double>(target - t) * 1000.0 / static_cast<double>(frequency_);
        if (ms >= 1.0) SDL_Delay(static_cast<Uint32>(ms));
        while (now() < target) {
        }
    };
    if (vsyncPaces_) {
        // A hidden or minimised window may stop blocking in present: never run faster than
        // the frame rate, but leave the normal case entirely to the display.
        if (now() - frameStart_ < period_ / 2) waitUntil(frameStart_ + period_);
        return;
    }
    if (now() < next_) {
        waitUntil(next_);
        next_ += period_;
    } else {
        // Late: start again from now instead of rushing frames to catch up.
        next_ = now() + period_;
    }
}

}  // namespace hm
