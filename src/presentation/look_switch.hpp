#pragma once

#include "platform/behaviour.hpp"

namespace hm {

// Keeps the player's choice of look: reads it from the settings store when it wakes and
// switches the whole scene on SetColourBlind (1 on, 0 off), which the options window sends,
// storing the choice at once.
class LookSwitch : public Behaviour {
  public:
    void awake() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void SetColourBlind(int on);
};

}  // namespace hm
