/*
 * Records the input a game sees, frame by frame, for tests to compare with a script. addRecorder
 * puts a behaviour in the scene that appends one snapshot per update to the caller's vector.
 * Snapshots can be compared and printed, so a failed vector comparison shows readable frames.
 */
#pragma once

#include <ostream>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm::test {

// What the game saw of the input on one frame.
struct Seen {
    long long frame;
    bool wentDown, isDown, wentUp, returnDown;
    Vec2 screen;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Found by argument-dependent lookup, so it has to stay in the same namespace as the struct for
// the test library to print it.
inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "frame " << s.frame << (s.wentDown ? " wentDown" : "")
              << (s.isDown ? " isDown" : "") << (s.wentUp ? " wentUp" : "")
              << (s.returnDown ? " return" : "") << " at (" << s.screen.x << ", " << s.screen.y
              << ")";
}

struct InputRecorder : Behaviour {
    // Borrowed, not owned; addRecorder sets it before the first update uses it.
    std::vector<Seen>* seen = nullptr;
    void update() override {
        const Input& in = world().input();
        // frameCount() already counts the frame being run.
        seen->push_back({world().frameCount() - 1, in.pointerWentDown, in.pointerIsDown,
                         in.pointerWentUp, in.returnWentDown, in.pointerScreen});
    }
};

// The caller's vector must outlive the stepping, since just its address is kept.
inline void addRecorder(World& world, std::vector<Seen>& seen) {
    world.scene().instantiate(Template{
        "recorder", [&seen](GameObject& root) { root.add<InputRecorder>().seen = &seen; }});
}

}  // namespace hm::test
