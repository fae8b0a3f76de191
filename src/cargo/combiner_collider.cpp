/*
 * Fails the run when a unit enters the guard's area: it raises the collision error, deselects the
 * units, shows its own block mark and tells the intruder to show one.
 */
#include "cargo/combiner_collider.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* CombinerCollider::messages() const {
    static const MessageTable table = MessageTable::of<CombinerCollider>({
        {"Init", &CombinerCollider::Init},
        {"BlockAnimOn", &CombinerCollider::BlockAnimOn},
    });
    return &table;
}

void CombinerCollider::Init() {
    setShown(world(), blockAnim, false);
}

void CombinerCollider::BlockAnimOn() {
    setShown(world(), blockAnim, true);
    // The run may be playing at another speed when the collision comes, so the time scale returns
    // to 1.
    world().time().setTimeScale(1);
    requestSound(world(), "ErrorPlay");
}

void CombinerCollider::onTriggerEnter(GameObject& other) {
    if (!other.hasTag(board::kTagUnit)) return;
    raiseError(world(), gameObject(), &other, "collision");
    scene().sendToTag(board::kTagUnit, "Deselect");
    BlockAnimOn();
    scene().send(other, "BlockAnimOn");
}

}  // namespace hm
