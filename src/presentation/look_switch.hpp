#pragma once

#include "platform/behaviour.hpp"

namespace hm {

// Keeps the player's choice of look and UI scale: reads both from the settings store when it
// wakes, switches the whole scene on SetColourBlind (1 on, 0 off) and resizes its windows on
// SetUiScale (percent), which the options windows send, storing each choice at once.
class LookSwitch : public Behaviour {
  public:
    void awake() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void SetColourBlind(int on);
    void SetUiScale(int percent);
};

}  // namespace hm
