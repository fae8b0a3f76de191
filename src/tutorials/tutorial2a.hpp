#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Place a pusher, turn it right and play.
class Tutorial2a : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
