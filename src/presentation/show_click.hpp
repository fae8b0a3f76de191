#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// Press feedback of a control: Click shows the feedback object, which goes again after a blink.
class ShowClick : public Behaviour {
  public:
    static constexpr float kShownSeconds = 0.25f;
    ObjectRef click;

    const MessageTable* messages() const override;
    void update() override;
    int quietFrames(float, int) const override { return shownFor_ < 0 ? kAlwaysQuiet : 0; }
    void Click();

  private:
    float shownFor_ = -1;
};

}  // namespace hm
