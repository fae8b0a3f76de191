#pragma once

#include <functional>
#include <vector>

#include "platform/math.hpp"

namespace hm {

class World;

// One scripted input event. frame counts the world's steps: the event is written into the input
// just before the step taken when world.frameCount() equals frame, so frame 0 is the first step
// (during whose updates frameCount() already reads 1).
struct PointerEvent {
    enum class Kind { Down, Move, Up, Return };
    long long frame = 0;
    Kind kind = Kind::Down;
    Vec2 screen{};  // pixels, origin top left; not used by Return
};

// Drives a world without a window: fixed 1/60 s frames and scripted input, so that every run of
// a test or tool is the same. Down gives went-down on its frame and is-down until the Up, whose
// frame gives went-up; edges are cleared after each frame. Events due on one frame apply in the
// order they were added; an event whose frame has passed applies on the next frame.
class HeadlessRunner {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit HeadlessRunner(World& world) : world_(&world) {}

    World& world() const { return *world_; }

    void add(PointerEvent event);
    void add(const std::vector<PointerEvent>& events);
    // Down on frame, Up on the next.
    void tap(long long frame, Vec2 screen);
    // Events not yet applied.
    std::size_t pending() const { return events_.size(); }

    void stepFrame();
    void stepFrames(int n);
    // Steps until the predicate holds after a frame (or already holds), at most maxFrames
    // frames. True when it held.
    bool runUntil(const std::function<bool()>& predicate, int maxFrames);

  private:
    void applyDueEvents();

    World* world_;
    std::vector<PointerEvent> events_;  // sorted by frame, stable
};

}  // namespace hm
