#pragma once

#include <ostream>

#include "platform/math.hpp"

namespace hm {

// What the game saw of the input on one frame, as the input tests record it.
struct Seen {
    long long frame;
    bool wentDown, isDown, wentUp, returnDown;
    Vec2 screen;
    friend bool operator==(const Seen&, const Seen&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "frame " << s.frame << (s.wentDown ? " wentDown" : "")
              << (s.isDown ? " isDown" : "") << (s.wentUp ? " wentUp" : "")
              << (s.returnDown ? " return" : "") << " at (" << s.screen.x << ", " << s.screen.y
              << ")";
}

}  // namespace hm
