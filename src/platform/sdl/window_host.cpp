/*
 * Runs a world's frames against an SDL window, one readInput() and endFrame() pair per frame.
 * readInput() stamps the start and pumps events into the world's input; endFrame() paints, shows
 * and, when paced, sleeps until the pacer's wake time. The timestamps both leave in members split
 * the frame into events, step, paint and show. Those parts reach the stats only when the next
 * frame starts, because the full length is unknown until then.
 */
#include "platform/sdl/window_host.hpp"

#include <time.h>

#include <cerrno>

#include "platform/frame_stats.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

std::int64_t clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t now() {
    return clockNs(CLOCK_MONOTONIC);
}

// Sleeps until the monotonic clock reads `when`: one absolute sleep, no spinning after it.
void sleepUntil(std::int64_t when) {
    timespec ts{};
    // tv_nsec must stay below one second, so 1500000000 splits into 1 s and 500000000 ns.
    ts.tv_sec = static_cast<time_t>(when / 1000000000);
    ts.tv_nsec = static_cast<long>(when % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

WindowHost::WindowHost(World& world, SdlWindow& window, bool paced)
    : Host(world), window_(&window), paced_(paced) {
    // Vsync keeps the game's time only on a 60 Hz display; anything else waits on the clock.
    pacer_.emplace(static_cast<std::int64_t>(kFrameSeconds * 1e9), window.vsyncPacesAtSixty(),
                   now());
    setWindowControl(world, &window);
    setClipboard(world, &clipboard_);
}

WindowHost::~WindowHost() {
    // Cleared only while it is still this window, so a control installed since then survives.
    if (windowControl(world()) == window_) setWindowControl(world(), nullptr);
    setClipboard(world(), nullptr);
}

bool WindowHost::readInput() {
    if (stopRequested_) return false;
    frameStart_ = now();
    pacer_->frameStarted(frameStart_);
    if (stats_) {
        // The frame before ends where this one starts.
        const std::int64_t cpu = clockNs(CLOCK_PROCESS_CPUTIME_ID);
        const std::int64_t gameCpu = clockNs(CLOCK_THREAD_CPUTIME_ID);
        // lastStart_ is -1 until a first frame is seen, which only sets the baseline: starts at 5
        // ms and 21 ms give one record, 16 ms long.
        if (lastStart_ >= 0)
            stats_->add({pendingEvents_, pendingStep_, pendingPaint_, pendingShow_,
                         frameStart_ - lastStart_, cpu - lastCpu_, gameCpu - lastGameCpu_});
        lastStart_ = frameStart_;
        lastCpu_ = cpu;
        lastGameCpu_ = gameCpu;
    }
    const bool open = window_->pumpEvents(world().input());
    eventsEnd_ = now();
    return open;
}

void WindowHost::endFrame() {
    stepEnd_ = now();
    window_->paint(world().scene(), world().camera());
    paintEnd_ = now();
    window_->show();
    pendingEvents_ = eventsEnd_ - frameStart_;
    pendingStep_ = stepEnd_ - eventsEnd_;
    pendingPaint_ = paintEnd_ - stepEnd_;
    pendingShow_ = now() - paintEnd_;
    // Sleeping comes after the last stamp, so it counts towards the whole frame but not towards
    // show.
    if (paced_) pace();
}

void WindowHost::pace() {
    const std::int64_t t = now();
    const std::int64_t wake = pacer_->wakeAt(t);
    if (wake > t) sleepUntil(wake);
}

}  // namespace hm
