/*
 * Turns one held piece by 60 degrees in place. activateKind records the piece and its starting
 * angle; actFrame then advances time towards 1 and gives the piece and the active marker the same
 * angle between start and end. The closing messages and completion run only once time is 1.
 */
#include "modules/spinner.hpp"

#include <algorithm>

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

void Spinner::selectMarkers() {
    if (cellAt(worldOf(marker1)) && push) setStartAnim(marker1, true);
    if (cellAt(worldOf(marker2)) && !push) setStartAnim(marker2, true);
}

void Spinner::activateKind() {
    GameObject* hit = unitAt(worldOf(probe()));
    if (hit && phaseGateOpen()) {
        goToMove = hit->ref();
        // Turning in place does not take a block off a combiner: a held block stays held.
        takeHold(*hit, false);
        // The end angle is derived from this value: from 90, push ends at 30 and pull at 150.
        currentAngle = normalizeDegrees(hit->rotation());
        move = true;
    } else {
        timer = 0;
        pause = true;
    }
}

void Spinner::actFrame(float dt) {
    if (playSound) {
        sound("ServoSpinPlay");
        playSound = false;
    }
    if (time < 1) time = std::min(1.0f, std::max(0.0f, time + run().speed * dt));
    const float a = turnBetween(currentAngle, endAngle(), time);
    GameObject* target = object(goToMove);
    if (target) target->setRotation(a);
    // The probe's highlight spins with the piece.
    if (GameObject* p = object(probe())) p->setRotation(a);
    // The clamp makes this exact: 0.98 plus a step of 0.04 becomes 1, not 1.02.
    if (time != 1) return;

    if (GameObject* m = object(marker1)) m->setRotation(0);
    if (GameObject* m = object(marker2)) m->setRotation(0);
    if (target) {
        scene().send(*target, "SetOrder");
        scene().send(*target, "SetPos");
    }
    move = false;
    completeCommon();
    sendFinished();
    playSound = true;
}

}  // namespace hm
