#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

class Animator;
class TextLabel;
class TriggerArea;

// The one dispatcher of every on-screen control: a press on a control runs the command bound
// to its object name, as long as that command's condition holds (no run for the board-wide
// commands, not the combiner for turning, switching, phase mode and reordering). It also keeps
// the module panel and the play panel in step with the selected module.
class Buttons : public Behaviour {
  public:
    int grid = 1536;
    int buttons = 8192;
    ObjectRef unit;
    ObjectRef PlayMenu;
    ObjectRef Bars;
    TemplateRef LevelClickAnim;
    ComponentRef<TriggerArea> tap1, tap2;
    Vec2 pos{}, pos2{};
    Vec2 tempPos1{}, tempPos2{};
    ObjectRef ordedDigits;
    ComponentRef<TextLabel> text;
    ComponentRef<TextLabel> LevelMaxScoreText;
    int unitCounter = 0;
    ComponentRef<Animator> anim, anim2, anim3;
    int pMode = 1;
    ObjectRef mode1, mode2, mode3;
    ObjectRef CopyPasteMenu, LevelMaxScore, LevelMaxScoreSplash, CurrentPage;
    int currentPage = 0;
    int maxPts = 0;
    // The two store links' settings: the publisher searched for and this game's application id.
    std::string publisherName, appId;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;
    void update() override;
    // Without the pointer it does nothing.
    int quietFrames(float, int) const override;

    // Runs the command of the control with that object name exactly as a press on it would:
    // only while the dispatcher is on and the control is in view and taking taps, with the same
    // condition and the same sounds. Keyboard shortcuts and the undo history come through here.
    void Press(const std::string& controlName);
    // Whether a press on the control would reach it now.
    bool takesPress(const std::string& controlName) const;

    void SelectedUnit(ObjectRef module);
    void ActivatePlayMenu();
    void UpdateCounter();
    void SetOrderCounter(int n);
    void RotLeft() { turn(60.0f); }
    void RotRight() { turn(-60.0f); }
    void ChangePhaseMode();
    void OrderUp();
    void OrderDown();
    void Trash();
    void ResetAllCounters();
    void LevelMaxScoreCheck(int score);
    void FullResetLevel();
    void BackTutor();

    // What a tap on a level's button does before the level is loaded: the best score shown and
    // kept for the visit, phase mode locked below level 20, copy and paste from level 47 on.
    void prepareLevel(int level);

  private:
    // Runs the row of that name when its condition holds; any other name does nothing.
    void runCommand(const std::string& name, GameObject* control);
    void turn(float degrees);
    void showMode();
    GameObject* unitObject() const;
    GameObject* mainCamera() const;
    void toCamera(const char* message, const Arg& arg = {});
    void toTag(const char* tag, const char* message, const Arg& arg = {});
    TriggerArea* controlAt(Vec2 p) const;
    void pageMarker();
    void levelTap();
};

}  // namespace hm
