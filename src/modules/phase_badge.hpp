#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

// Shows on a module's body which phase it keeps to: nothing when it acts in both, "I" for
// phase 1 only, "II" for phase 2 only. It follows the PM message that every change of the phase
// mode sends, and stays upright at the same corner of the cell however the module turns.
class PhaseBadge final : public Behaviour {
  public:
    ObjectRef label;
    Vec2 offset{-0.46f, 0.27f};  // from the module's centre, in board terms

    void awake() override;
    const MessageTable* messages() const override;
    void update() override;
    // Following the module is all it does, and nothing moves while frames are skipped.
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void endQuiet() override { update(); }

    void PM(int mode);

  private:
    ComponentRef<TextLabel> text_;
};

}  // namespace hm
