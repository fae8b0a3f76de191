#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Two pushers that find nothing to push: play, stop, switch both to pull and play again.
class Tutorial3 : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
