#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

class TriggerArea;

// Placing from the palette: a press on an icon that moves more than 0.2 creates a module of
// that kind under the finger; on release it snaps to the nearest free cell or is thrown away.
class Drop : public Behaviour {
  public:
    int icons = 256;
    int grid = 512;
    ComponentRef<TriggerArea> tap1;
    ComponentRef<TriggerArea> tempUnit;
    std::vector<ComponentRef<TriggerArea>> list;
    ObjectRef go;
    TemplateRef PushPull, Mover, Rotator, Spinner, Switcher, Combiner;
    bool getDistance = false;
    bool drag = false;
    Vec2 pos{};
    Vec2 deltaPos{};
    Vec2 tempPos{};
    float mouseDist = 0;
    std::string iconName;

    void update() override;
    // Nothing held and no pointer: nothing to do.
    int quietFrames(float, int) const override;
    // Switched off with a new module in the hand, the module is thrown away: it never reached
    // the board.
    void onDisable() override;

    // The template and module name an icon stands for; null for any other name.
    const TemplateRef* templateFor(const std::string& icon, std::string* moduleName) const;

  private:
    void startDrag();
    void release();
};

}  // namespace hm
