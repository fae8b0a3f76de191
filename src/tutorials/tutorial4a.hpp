#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Two pushers, the second turned left, then play.
class Tutorial4a : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
