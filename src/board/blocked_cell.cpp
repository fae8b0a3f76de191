#include "board/blocked_cell.hpp"

#include "board/board_names.hpp"
#include "modules/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

void BlockedCell::onTriggerEnter(GameObject& other) {
    if (other.hasTag(board::kTagUnitBMarker) || other.hasTag(board::kTagCombinerCollider) ||
        other.hasTag(board::kTagButton))
        return;
    raiseError(world(), gameObject(), &other, "blocked cell");
    scene().sendToTag(board::kTagUnit, "Deselect");
    setShown(world(), blockAnim, true);
    scene().send(other, "BlockAnimOn");
    world().time().setTimeScale(1);
    requestSound(world(), "ErrorPlay");
}

}  // namespace hm
