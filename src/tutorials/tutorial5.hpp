#pragma once

#include "tutorials/tutorial.hpp"

namespace hm {

// Opens the fast-play tip once the level has faded in.
class Tutorial5 : public Tutorial {
  public:
    bool takesInput() const override { return false; }

  protected:
    void begin() override;
    void step() override {}
};

}  // namespace hm
