#pragma once

namespace hm {

class World;

// What game code may ask of the window the world is shown in. A world without a window (the
// headless tools, the tests) has none, and the requests are simply not made.
class WindowControl {
  public:
    virtual ~WindowControl() = default;
    virtual bool fullscreen() const = 0;
    virtual void setFullscreen(bool on) = 0;
};

// The window of this world, or null. The host that shows the world installs itself.
WindowControl* windowControl(World& world);
void setWindowControl(World& world, WindowControl* control);

}  // namespace hm
