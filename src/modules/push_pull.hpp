#pragma once

#include "modules/module.hpp"

namespace hm {

class LineRenderer;

// Moves one object by one cell along its own line: push carries what stands at marker1 to
// marker2, pull brings what stands at marker2 back to marker1. Its arm reaches out to the
// object and rides on it while it moves.
class PushPull : public Module {
  public:
    LineRenderer* lineRend = nullptr;

    void start() override;

    // How far short of a marker the arm stops, along the module's own forward axis.
    static constexpr float kArmShort = 0.72f;

  protected:
    void selectMarkers() override;
    void deselectExtra() override;
    void activateKind() override;
    void actFrame(float dt) override;
    bool restoresMarkersOnIdle() const override { return true; }

  private:
    ObjectRef activeMarker() const { return push ? marker1 : marker2; }
    void setArmEnd(ObjectRef marker);
    void showArm(bool on);
};

}  // namespace hm
