#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

inline constexpr const char* kTagLevelButton = "LevelButton";

// One button of the level select screen. It starts locked and untappable; the menu's set-up
// opens it, plain or solved with its best score.
class LevelButton : public Behaviour {
  public:
    int Level = 0;
    int LevelsToOpen = 0;
    ObjectRef Locked, UnLocked, Solved;
    ObjectRef LvlCounter, LvlScore;
    ComponentRef<TextLabel> LevelCounter, LevelScore;

    void awake() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void OpenLevel();
    void OpenSolvedLevel(int score);

  private:
    void open(const char* scoreText, bool solved);
};

}  // namespace hm
