#pragma once

#include "modules/module.hpp"

namespace hm {

// Turns itself one step about its own centre each time it acts, clockwise in push and
// counter-clockwise in pull, and sweeps whatever stands at its marker to the next neighbouring
// cell, turning it by the same step. It turns in its phase even with nothing to carry, so the
// cell its marker points at changes as the run goes on.
class Rotator : public Module {
  public:
    // marker1 is the probe, on the neighbouring cell ahead; marker2 is the picture of the
    // turning sense; markerGizmo, at the centre, carries the swept piece.
    ObjectRef markerGizmo;

    const MessageTable* messages() const override;

  protected:
    void captureMarkers() override {}
    void restoreMarkers() override {}
    void selectMarkers() override;
    void deselectMarkers() override;
    void activateKind() override;
    void actFrame(float dt) override;
    void restoreCarried() override;
    bool isTurningKind() const override { return true; }

  private:
    float endAngle() const { return push ? currentAngle - 60.0f : currentAngle + 60.0f; }
    void showSense();
};

}  // namespace hm
