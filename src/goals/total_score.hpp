#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class Animator;
class TextLabel;

// A label with the number of modules on the board. Its animation counts them when the label
// comes into view.
class TotalScore : public Behaviour {
  public:
    ComponentRef<TextLabel> text1;
    ComponentRef<Animator> animator;
    ObjectRef modulesTotal;

    void awake() override;
    void onEnable() override;
    const MessageTable* messages() const override;

    void Calculate();
    void StopAnim();
};

}  // namespace hm
