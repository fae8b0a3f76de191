#pragma once

#include <vector>

#include "modules/module.hpp"

namespace hm {

// Shifts a whole line at once: push gathers everything standing on the cells straight ahead
// and carries it one cell further; pull gathers the line from two cells ahead and brings it one
// cell back. The gathered pieces ride on a carrier, so they keep their places beside each other.
// The module itself stays where it is.
class Mover : public Module {
  public:
    ObjectRef pushMarker, pullMarker;
    // The template fills every entry; an empty entry probes nothing.
    std::vector<ObjectRef> pushMarkers = std::vector<ObjectRef>(6);
    std::vector<ObjectRef> pullMarkers = std::vector<ObjectRef>(5);

    void update() override;
    void endQuiet() override { showReach(); }

  protected:
    // It follows its own place as it is moved or turned, step or not (showReach).
    bool updatesWhileIdle() const override { return true; }
    void captureMarkers() override;
    void restoreMarkers() override;
    void selectMarkers() override;
    void deselectMarkers() override;
    void activateKind() override;
    void actFrame(float dt) override;
    void restoreCarried() override;
    bool restoresMarkersOnIdle() const override { return true; }
    bool deselectsLastOnRestore() const override { return true; }

  private:
    const std::vector<ObjectRef>& probes() const { return push ? pushMarkers : pullMarkers; }
    ObjectRef movingCarrier() const { return push ? pushMarker : pullMarker; }
    ObjectRef otherCarrier() const { return push ? pullMarker : pushMarker; }
    void showReach();

    // What the reach marks were last worked out for; they only change when the module moves,
    // turns or switches, not every frame.
    struct ReachKey {
        Vec3 position{};
        float rotation = 0;
        bool push = true;
        bool valid = false;
        friend bool operator==(const ReachKey&, const ReachKey&) = default;
    };
    ReachKey reachShown_;
};

}  // namespace hm
