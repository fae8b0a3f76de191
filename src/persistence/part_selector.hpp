#pragma once

#include "platform/behaviour.hpp"

namespace hm {

// On a page marker of the level select screen: the page it stands for.
class PartSelector : public Behaviour {
  public:
    int page = 0;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

}  // namespace hm
