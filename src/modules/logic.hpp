#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

struct RunState;
class TextLabel;

// The run controller: puts the modules in order, activates them one at a time in two
// alternating phases (play, fast play, single step), lets generators, collectors and combiners
// react after every activation, and resets the board to the player's arrangement on stop.
class Logic : public Behaviour {
  public:
    std::vector<ObjectRef> sortedUnits;
    ObjectRef orderDigits;
    ObjectRef playActive, playSpeedActive, playSpeedActive1, playSpeedActive2, playStepActive,
        stopActive;
    int step = 0;
    int s = 0;
    int playMode = 0;
    bool finish = false;
    bool init = false;
    bool stop = false;
    ComponentRef<TextLabel> text;
    ObjectRef mode1, mode2, mode3;
    ObjectRef p1, p2;
    int p = 1;
    int pMode = 0;

    // Editing behaviours on the same object, switched off for the length of a run.
    std::vector<ComponentRef<Behaviour>> editing;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;
    void update() override;
    int quietFrames(float, int) const override;

    void Play();
    void SpeedPlay();
    void PlayStep();
    void Stop();
    void TutorialStop();
    void Finished();

    void Init();
    void NextStep();
    void NextStep2();
    void NextStep3() { NextStep(); }

    // Runs the board reset now (normally the per-frame driver does it once nothing moves).
    void Reset();

  private:
    bool anyUnit() const;
    // What the three run commands share: nothing happens without modules; editing goes off and
    // the command's button lights; at the end the order is built and the button sounds.
    bool beginRunCommand(ObjectRef lit1, ObjectRef lit2);
    void endRunCommand(int mode, const char* sound);
    // The look of a stopped machine: normal speed, empty step label, phase 1, no button lit.
    void showStopped();
    void setEditing(bool on);
    void showStepNumber();
    void setLabel(const std::string& t);
    void showIndicators(int modeShown, int phaseShown);
    void showRunButtons(ObjectRef lit1, ObjectRef lit2);
    void advance();
    GameObject* unitAt(int index) const;

    RunState* run_ = nullptr;
};

}  // namespace hm
