#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class Animator;
class TriggerArea;

// Selecting and moving modules on the board: a short tap selects a module and opens the module
// panel; a press that moves more than 0.2 lifts it, and on release it snaps to the nearest free
// cell or leaves the board, the order numbers behind it closing up.
class Drag : public Behaviour {
  public:
    int grid = 512;
    int usedGrid = 1024;
    int unitLayer = 2048;
    int unitCounter = 0;
    ComponentRef<TriggerArea> tap1, tap2, tempUnit;
    std::vector<ComponentRef<TriggerArea>> list;
    ObjectRef UnitMenu;
    ComponentRef<Animator> anim;
    bool getDistance = false;
    bool drag = false;
    bool selected = false;
    Vec2 pos{}, deltaPos{}, unitPos{}, tempPos{};
    float mouseDist = 0;

    const MessageTable* messages() const override;
    void start() override;
    void update() override;
    // Nothing held and no pointer: nothing to do.
    int quietFrames(float, int) const override;
    // Switched off with a module in the hand (a run started from the keyboard, a window), the
    // module goes back to the cell it was lifted from rather than float off the board.
    void onDisable() override;

    void AutoSelect(ObjectRef module);
    void ResetAllCounters();

  private:
    GameObject* pressed() const;
    void startDrag(GameObject& module);
    void tapSelect();
    void release(GameObject& module);
    // Deselects every module and the combiner, then makes this one the selected one.
    void selectOnly(GameObject& module, bool withSound);
};

}  // namespace hm
