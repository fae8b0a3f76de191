/*
 * Reports an error when something enters a blocked cell, but lets objects tagged as cargo markers,
 * combiner colliders or buttons overlap it.
 */
#include "board/blocked_cell.hpp"

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

void BlockedCell::onTriggerEnter(GameObject& other) {
    if (other.hasTag(board::kTagUnitBMarker) || other.hasTag(board::kTagCombinerCollider) ||
        other.hasTag(board::kTagButton))
        return;
    reportContact(world(), gameObject(), other, blockAnim, "blocked cell");
}

}  // namespace hm
