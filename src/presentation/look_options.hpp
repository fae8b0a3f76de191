#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The look controls of an options window: "ColourBlindLook" turns the colour-blind safe look on
// and off, "UiScaleDown" and "UiScaleUp" step the UI scale by 25%. Each change is sent to the
// "Look" object, which applies it at once and stores it; the window's labels show the state.
class LookOptions : public Behaviour {
  public:
    static constexpr const char* kToggle = "ColourBlindLook";
    static constexpr const char* kScaleDown = "UiScaleDown";
    static constexpr const char* kScaleUp = "UiScaleUp";

    ObjectRef toggleLabel;  // "ON" / "OFF"
    ObjectRef scaleLabel;   // "100%"

    void start() override { refresh(); }
    void update() override;
    int quietFrames(float, int) const override;

    void press(const std::string& name);

  private:
    void refresh();
};

}  // namespace hm
