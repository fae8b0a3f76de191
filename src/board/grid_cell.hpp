#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

// A board cell; its label shows the order number of the module standing on it.
class GridCell : public Behaviour {
  public:
    ObjectRef orderDigit;
    ComponentRef<TextLabel> text;
    ObjectRef backing;  // shown behind the digit while there is one

    void awake() override;
    const MessageTable* messages() const override;
    void ShowDigits(int d);
    void HideDigits();
};

}  // namespace hm
