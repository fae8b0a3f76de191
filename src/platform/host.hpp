#pragma once

namespace hm {

class World;

// Drives one world frame by frame. The window, the headless tools and the tests all step
// through Host::step, so that every back end reads input, runs the frame order and clears
// input edges the same way.
class Host {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit Host(World& world) : world_(&world) {}
    virtual ~Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    World& world() const { return *world_; }

    // One frame: this frame's input into the world, the frame order (trigger overlaps, start,
    // update, removals), the picture, then the input edges are cleared. False, without stepping,
    // once the host has closed (the window was closed).
    bool step();

  protected:
    // Writes this frame's input; false when the host is closing.
    virtual bool readInput() = 0;
    // After the frame order, before edges are cleared: draw, show, keep time.
    virtual void endFrame() {}

  private:
    World* world_;
};

}  // namespace hm
