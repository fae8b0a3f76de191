/*
 * Records failures in the world's shared RunState and shows contact failures to the player.
 * reportContact() raises the error first, then sends the visible and audible reactions.
 */
#include "board/run_state.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "platform/world.hpp"

namespace hm {

void raiseError(World& world, GameObject& reporter, GameObject* other, const char* reason) {
    RunState& rs = runState(world);
    rs.error = true;
    // When both parties of a collision report it, the second call only sets error again; the first
    // report's details stay.
    if (rs.firstError.raised) return;
    ErrorReport& e = rs.firstError;
    e.raised = true;
    e.reporter = reporter.name();
    e.reporterTag = reporter.tag();
    // With no other party both texts are empty.
    e.other = other ? other->name() : "";
    e.otherTag = other ? other->tag() : "";
    e.reason = reason;
    e.where = reporter.position().xy();
    e.frame = world.frameCount();
}

void reportContact(World& world, GameObject& reporter, GameObject& other, ObjectRef ownHighlight,
                   const char* reason) {
    raiseError(world, reporter, &other, reason);
    world.scene().sendToTag(board::kTagUnit, "Deselect");
    setShown(world, ownHighlight, true);
    world.scene().send(other, "BlockAnimOn");
    world.time().setTimeScale(1);
    requestSound(world, "ErrorPlay");
}

}  // namespace hm
