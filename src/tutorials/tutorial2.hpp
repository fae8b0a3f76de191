#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Place a pusher, turn it right, switch it to pull, then place a second one and play.
class Tutorial2 : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
