#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// The scripts that have the player walk a stored machine through its run one step at a time
// (Tutorial4 and Tutorial6).
class SteppingTutorial : public Tutorial {
  protected:
    // A tap on "StepPlay_icon" runs one step and counts; a tap while a module is still moving
    // is ignored, so that every counted tap is one whole step. True on the tap that brings
    // `counter` to `count`.
    bool stepPlayTapped(int count);
};

}  // namespace hm
