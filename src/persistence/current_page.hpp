#pragma once

#include "platform/behaviour.hpp"

namespace hm {

inline constexpr const char* kTagCurrentPage = "CurrentPage";

// The level select page last shown; it outlives the menus so that each reopens there.
class CurrentPage : public Behaviour {
  public:
    int currentPage = 0;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

}  // namespace hm
