#pragma once

#include "platform/math.hpp"

namespace hm {

// One primary pointer (first touch or left mouse button) plus the Return key. Back ends write
// it before each frame; game code only reads it.
struct Input {
    bool pointerWentDown = false;
    bool pointerIsDown = false;
    bool pointerWentUp = false;
    Vec2 pointerScreen{};  // pixels, origin top left
    bool returnWentDown = false;

    // No press, hold or release this frame: what the pointer readers act on.
    bool pointerIdle() const { return !pointerWentDown && !pointerIsDown && !pointerWentUp; }

    void clearEdges() {
        pointerWentDown = pointerWentUp = returnWentDown = false;
    }
};

}  // namespace hm
