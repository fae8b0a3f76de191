#pragma once

#include <cstdint>

namespace hm {

// When the window's next frame may begin, on a clock in nanoseconds. Without vsync doing it,
// frames start on a fixed cadence (a late frame starts the cadence again from its end instead
// of rushing frames to catch up); with vsync pacing at the frame rate, the display does it and
// a frame only waits when it came back suspiciously soon (a hidden or minimised window may
// stop blocking in present), so the game never runs faster than its frame rate.
class FramePacer {
  public:
    FramePacer(std::int64_t periodNs, bool vsyncPaces, std::int64_t now)
        : period_(periodNs), vsyncPaces_(vsyncPaces), next_(now + periodNs) {}

    void frameStarted(std::int64_t now) { frameStart_ = now; }

    // The frame's work is done at `now`: the time to sleep until, or `now` for no wait.
    std::int64_t wakeAt(std::int64_t now) {
        if (vsyncPaces_) return now - frameStart_ < period_ / 2 ? frameStart_ + period_ : now;
        if (now < next_) {
            const std::int64_t wake = next_;
            next_ += period_;
            return wake;
        }
        next_ = now + period_;
        return now;
    }

  private:
    std::int64_t period_;
    bool vsyncPaces_;
    std::int64_t next_;
    std::int64_t frameStart_ = 0;
};

}  // namespace hm
