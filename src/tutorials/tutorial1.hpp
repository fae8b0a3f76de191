#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// The first level: place a pusher, read its tip, close the panel, play.
class Tutorial1 : public Tutorial {
  protected:
    void begin() override;
    void step() override;
    void placed(GameObject& module) override;
};

}  // namespace hm
