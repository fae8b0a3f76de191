#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"

namespace hm {

class SpriteRenderer;

// The screen fader behind every view change: black comes up over one second of scaled time,
// the camera moves while the screen is dark, and the black fades away again. While it runs no
// board or button input gets through.
class FadeInOut : public Behaviour {
  public:
    ComponentRef<SpriteRenderer> sr;
    bool FadeIn = false;
    float c = 0;

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    void paint();
    void setInput(bool on);
};

}  // namespace hm
