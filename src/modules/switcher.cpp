/*
 * Lets a timed step run out and then sends Switch2 to the piece found at marker1. activateKind
 * stores that piece and starts the step, and actFrame touches it only once time is 1.
 */
#include "modules/switcher.hpp"

#include <algorithm>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

void Switcher::selectMarkers() {
    if (cellAt(worldOf(marker1)) && push) setStartAnim(marker1, true);
    if (cellAt(worldOf(marker2)) && !push) setStartAnim(marker2, true);
}

void Switcher::activateKind() {
    // The phase gate is left to the per-frame state machine, which idles a closed gate through
    // the same flag.
    GameObject* hit = unitAt(worldOf(marker1));
    if (hit && !hit->hasTag(board::kTagUnitB)) {
        goToMove = hit->ref();
        move = true;
    } else {
        timer = 0;
        pause = true;
    }
}

void Switcher::actFrame(float dt) {
    // Time advances only while push is true, so reaching the end of the step depends on it.
    if (push && time < 1) time = std::min(1.0f, std::max(0.0f, time + run().speed * dt));
    if (time != 1) return;

    if (GameObject* m = object(marker1)) m->setRotation(0);
    if (GameObject* m = object(marker2)) m->setRotation(0);
    // The piece is looked up only now; if it no longer resolves, the step still completes and
    // reports.
    if (GameObject* target = object(goToMove)) {
        scene().send(*target, "SetOrder");
        scene().send(*target, "Switch2");
    }
    move = false;
    completeCommon();
    sendFinished();
    sound("SwitchChangePlay");
}

}  // namespace hm
