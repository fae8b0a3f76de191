#pragma once

#include "platform/behaviour.hpp"

namespace hm {

// Rides on the main menu, which stands for the whole game: shows the notices that wait for the
// main menu (what the game found at start) and tells the player when an asked-for leaderboard
// never came.
class NoticeBoard : public Behaviour {
  public:
    void update() override;
    int quietFrames(float, int) const override;
};

}  // namespace hm
