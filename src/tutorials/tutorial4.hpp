#pragma once

#include "tutorials/tutorial4_stepping.hpp"

namespace hm {

// Level 14's stored machine collides: step through it, stop, move module 3 down the order,
// step through the repaired machine and play it.
class Tutorial4 : public SteppingTutorial {
  protected:
    void begin() override;
    void step() override;
};

}  // namespace hm
