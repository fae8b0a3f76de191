#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Level 47's stored machine solves the level; the player copies it into version B, takes its
// shuttle out, adds one pusher, flips between the versions and plays the new one.
class Tutorial10 : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
