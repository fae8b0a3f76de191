#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class Animator;
class TextLabel;

// The results panel of a solved level: counts the remaining module budget over into the score
// one beat at a time, reports every running total for the best-score display, and a second
// after the last beat hands the score to the level records and leaves for the level select.
class LevUnitsAnim : public Behaviour {
  public:
    ComponentRef<TextLabel> text1, text2;
    ObjectRef unitsText, TotalunitsText;
    ObjectRef LevUnits;
    int LUnits = 0;
    int TotalUnits = 0;
    ComponentRef<Animator> anim1;
    bool calc1 = false, calc2 = false;
    bool startTimer = false;
    float timer = 0;

    void awake() override;
    const MessageTable* messages() const override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    // The hand-over wait is a clock like any other.
    int quietFrames(float dt, int limit) const override;
    void quietSteps(int frames, float dt) override;

    void StartAnim1();
    void StopAnim1();
    void CalculateUnits();
    void CalculateTotalUnits();

  private:
    void showTotal(bool coloured);
};

}  // namespace hm
