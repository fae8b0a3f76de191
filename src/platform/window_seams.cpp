// Where a world keeps the window and clipboard it is shown with: world state, so that worlds
// side by side in one process each have their own.
#include "platform/clipboard.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

struct WindowSeams {
    WindowControl* window = nullptr;
    Clipboard* clipboard = nullptr;
    MemoryClipboard own;
};

}  // namespace

WindowControl* windowControl(World& world) {
    return world.state<WindowSeams>().window;
}

void setWindowControl(World& world, WindowControl* control) {
    world.state<WindowSeams>().window = control;
}

Clipboard& clipboard(World& world) {
    WindowSeams& s = world.state<WindowSeams>();
    return s.clipboard ? *s.clipboard : s.own;
}

void setClipboard(World& world, Clipboard* c) {
    world.state<WindowSeams>().clipboard = c;
}

}  // namespace hm
