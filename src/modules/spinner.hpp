#pragma once

#include "modules/module.hpp"

namespace hm {

// Turns one piece in place by one step about the piece's own centre: push turns what stands
// ahead clockwise, pull turns what stands behind counter-clockwise. The piece keeps its cell, so
// a block's pieces move round to the neighbouring sides and a module comes to face its next
// neighbour. The module itself neither moves nor turns.
class Spinner : public Module {
  protected:
    void selectMarkers() override;
    void activateKind() override;
    void actFrame(float dt) override;
    bool isTurningKind() const override { return true; }
    Vec3 snapScale() const override { return {1, 1, 0}; }

  private:
    ObjectRef probe() const { return push ? marker1 : marker2; }
    float endAngle() const { return push ? currentAngle - 60.0f : currentAngle + 60.0f; }
};

}  // namespace hm
