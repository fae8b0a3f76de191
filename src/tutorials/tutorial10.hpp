#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Level 47's stored machine solves the level; the player copies it into version B, takes its
// shuttle out, adds one pusher, flips between the versions and plays the new one.
class Tutorial10 : public Tutorial {
  public:
    // Step 10 has two halves: the placement, then DONE on the new pusher's panel, which the
    // drop opened over the version buttons.
    bool placedPP = false;

  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
