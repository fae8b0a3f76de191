#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Place a rotator, read its tip and play.
class Tutorial7 : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
