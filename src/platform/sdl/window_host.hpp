#pragma once

#include <cstdint>
#include <optional>

#include "platform/frame_pacer.hpp"
#include "platform/host.hpp"
#include "platform/sdl/sdl_clipboard.hpp"

namespace hm {

class FrameStats;
class SdlWindow;

// Steps a world in the game window: the window's events become the frame's input, and after the
// frame the scene is drawn and shown. Paced, it keeps 60 frames per second (by vsync on a 60 Hz
// display, else on the monotonic clock, sleeping until the frame is due); unpaced, it steps as
// fast as it is called, which tests use to drive the window with pushed events. While it lives, the
// world's window control is this window and its clipboard the desktop's.
class WindowHost : public Host {
  public:
    WindowHost(World& world, SdlWindow& window, bool paced = true);
    ~WindowHost() override;

    // The next step returns false, as when the window is closed.
    void stop() { stopRequested_ = true; }

    // Every frame from now on adds its timing to stats (null: none); it must outlive the host.
    void recordFrames(FrameStats* stats) { stats_ = stats; }

  protected:
    bool readInput() override;
    void endFrame() override;

  private:
    void pace();

    SdlWindow* window_;
    SdlClipboard clipboard_;
    bool paced_;
    bool stopRequested_ = false;
    std::optional<FramePacer> pacer_;
    FrameStats* stats_ = nullptr;
    // This frame's times on the monotonic clock in nanoseconds: its start, the end of its
    // events, of its step and of its paint.
    std::int64_t frameStart_ = 0, eventsEnd_ = 0, stepEnd_ = 0, paintEnd_ = 0;
    // The frame before, recorded once the next one starts: its start, the process's and this
    // thread's CPU time then, and how long its parts took.
    std::int64_t lastStart_ = -1, lastCpu_ = 0, lastGameCpu_ = 0;
    std::int64_t pendingEvents_ = 0, pendingStep_ = 0, pendingPaint_ = 0, pendingShow_ = 0;
};

}  // namespace hm
