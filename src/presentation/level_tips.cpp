#include "presentation/level_tips.hpp"

#include "board/board_names.hpp"
#include "platform/world.hpp"

namespace hm {

void LevelTips::start() {
    GameObject* panel = scene().findWithTag(board::kTagPlayMenu);
    if (!panel) return;
    std::size_t slot = 0;
    for (const std::string& name : tips) {
        // A level asking for more help than the panel has room for shows the first ones.
        if (slot >= slots.size()) break;
        GameObject* button = panel->findDescendant(name);
        if (!button || button->activeSelf()) continue;
        Vec3 at = button->localPosition();
        at.x = slots[slot].x;
        at.y = slots[slot].y;
        button->setLocalPosition(at);
        button->setActive(true);
        shown_.push_back(button->ref());
        ++slot;
    }
}

void LevelTips::onDestroy() {
    for (ObjectRef r : shown_)
        if (GameObject* b = scene().get(r)) b->setActive(false);
    shown_.clear();
}

}  // namespace hm
