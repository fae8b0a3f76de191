#pragma once

#include "modules/module.hpp"

namespace hm {

// Flips the switch of the module standing ahead of it, as if its player had switched it: push
// becomes pull and pull becomes push, for the rest of the run. It moves and turns nothing and
// has no switch of its own.
class Switcher : public Module {
  protected:
    void selectMarkers() override;
    void activateKind() override;
    void actFrame(float dt) override;
    bool hasIndicators() const override { return false; }
    bool hasSwitch() const override { return false; }
    bool isTurningKind() const override { return true; }
    // It waits only half as long as the other kinds before it acts.
    float waitRate() const override { return 2.0f; }
};

}  // namespace hm
