#pragma once

#include <cstdint>

#include "platform/host.hpp"
#include "platform/sdl/sdl_clipboard.hpp"

namespace hm {

class SdlWindow;

// Steps a world in the game window: the window's events become the frame's input, and after the
// frame the scene is drawn and shown. Paced, it keeps 60 frames per second (by vsync on a 60 Hz
// display, else on the performance counter); unpaced, it steps as fast as it is called, which
// tests use to drive the window with pushed events. While it lives, the world's window control
// is this window and its clipboard the desktop's.
class WindowHost : public Host {
  public:
    WindowHost(World& world, SdlWindow& window, bool paced = true);
    ~WindowHost() override;

    // The next step returns false, as when the window is closed.
    void stop() { stopRequested_ = true; }

  protected:
    bool readInput() override;
    void endFrame() override;

  private:
    void pace();

    SdlWindow* window_;
    SdlClipboard clipboard_;
    bool paced_;
    bool vsyncPaces_ = false;
    bool stopRequested_ = false;
    std::uint64_t frequency_ = 1;
    std::uint64_t period_ = 1;
    std::uint64_t next_ = 0;
    std::uint64_t frameStart_ = 0;
};

}  // namespace hm
