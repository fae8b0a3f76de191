#pragma once

#include <functional>
#include <vector>

#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/painter.hpp"

namespace hm {

class Canvas;

// One scripted input event. frame counts the world's steps: the event is written into the input
// just before the step taken when world.frameCount() equals frame, so frame 0 is the first step
// (during whose updates frameCount() already reads 1). The point is in screen pixels (origin top
// left) or, with inWorld, in world units, turned into pixels by the camera when it applies.
// A Key event presses one key with the modifiers given (Return is the same as Key Return).
struct PointerEvent {
    enum class Kind { Down, Move, Up, Return, Key };
    long long frame = 0;
    Kind kind = Kind::Down;
    Vec2 point{};  // not used by Return and Key
    bool inWorld = false;
    Key key = Key::Return;  // Key events only
    KeyMods mods{};
};

// Drives a world without a window: fixed 1/60 s frames and scripted input, so that every run of
// a test or tool is the same. Down gives went-down on its frame and is-down until the Up, whose
// frame gives went-up. Events due on one frame apply in the order they were added; an event
// whose frame has passed applies on the next frame. With a canvas, every frame is painted into
// it (a recording canvas lets tests see what was drawn).
class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(World& world) : Host(world) {}

    void add(PointerEvent event);
    void add(const std::vector<PointerEvent>& events);
    // Down on frame, Up on the next.
    void tap(long long frame, Vec2 screen);
    void tapWorld(long long frame, Vec2 world);
    void key(long long frame, Key k, KeyMods mods = {});
    // Events not yet applied.
    std::size_t pending() const { return events_.size(); }

    void setCanvas(Canvas* canvas, Color background = kDefaultBackground) {
        canvas_ = canvas;
        background_ = background;
    }

    void stepFrames(int n);
    // Steps at most maxFrames idle frames at once (World::fastForward), never past a scripted
    // event and never while painting every frame. Returns how many.
    int fastForward(int maxFrames);
    // Steps until the predicate holds after a frame (or already holds), at most maxFrames
    // frames. True when it held.
    bool runUntil(const std::function<bool()>& predicate, int maxFrames);

  protected:
    bool readInput() override;
    void endFrame() override;

  private:
    std::vector<PointerEvent> events_;  // sorted by frame, stable
    Canvas* canvas_ = nullptr;
    Color background_ = kDefaultBackground;
};

}  // namespace hm
