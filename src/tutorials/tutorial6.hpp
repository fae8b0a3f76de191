#pragma once

#include "tutorials/tutorial4_stepping.hpp"

namespace hm {

// Level 20's stored machine feeds only one collector: step through it, stop, give module 2
// the other phase mode, step through again and play it.
class Tutorial6 : public SteppingTutorial {
  protected:
    void begin() override;
    void step() override;
    // The phase-mode tip can be opened and closed at any time, the dispatcher being off.
    void serveControls() override;
};

}  // namespace hm
