/*
 * Carries one held object between two markers while a drawn arm follows it. activateKind picks the
 * object and its destination and raises the move flag; actFrame then steps the object and the
 * active marker together until they land. Only after landing are the markers restored, the object
 * notified and completion reported.
 */
#include "modules/push_pull.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void PushPull::start() {
    Module::start();
    lineRend = gameObject().get<LineRenderer>();
    if (lineRend) {
        lineRend->setEnabled(false);
        lineRend->layer = "ModuleLayer";
        lineRend->order = -1;
    }
}

void PushPull::showArm(bool on) {
    if (lineRend) lineRend->setEnabled(on);
}

void PushPull::setArmEnd(ObjectRef marker) {
    GameObject* m = object(marker);
    if (!lineRend || !m) return;
    const Vec3 local = m->localPosition();
    // Only the arm's far end moves: with the marker at local y 1, it lies at 1 - 0.72 = 0.28.
    lineRend->setPosition(1, {local.x, local.y - kArmShort, local.z});
}

void PushPull::selectMarkers() {
    if (cellAt(worldOf(marker1)) && push) {
        setStartAnim(marker1, true);
        showArm(true);
        setArmEnd(marker1);
    }
    if (cellAt(worldOf(marker2)) && !push) {
        setStartAnim(marker2, true);
        showArm(true);
        setArmEnd(marker2);
    }
}

void PushPull::deselectExtra() {
    showArm(false);
}

void PushPull::activateKind() {
    GameObject* hit = unitAt(worldOf(activeMarker()));
    if (hit && phaseGateOpen()) {
        takeHold(*hit, true);
        goToMove = hit->ref();
        // This is the marker opposite the active one, so it stays put while actFrame moves the
        // other.
        newPos = worldOf(push ? marker2 : marker1);
        move = true;
    } else {
        timer = 0;
        pause = true;
    }
}

void PushPull::actFrame(float dt) {
    if (playSound) {
        sound("ServoPlay");
        playSound = false;
    }
    const float d = run().speed * dt;
    GameObject* target = object(goToMove);
    // Arrival is judged on the step computed here, not on a position read back through a
    // parent's transform, so a move always ends.
    bool arrived = true;
    // If the object no longer resolves, arrived stays true and the move finishes in this frame
    // without the two messages.
    if (target) {
        const Vec3 next = moveTowards(target->position(), newPos, d);
        if (GameObject* m = object(activeMarker())) m->setPosition(next);
        setArmEnd(activeMarker());
        target->setPosition(next);
        arrived = next == newPos;
    }
    if (!arrived) return;

    // The active marker rode along to the destination, so it has to go back before it can locate
    // the next object.
    restoreMarkers();
    move = false;
    if (target) {
        scene().send(*target, "SetOrder");
        scene().send(*target, "SetPos");
    }
    sendFinished();
    sound("ServoFinishPlay");
    playSound = true;
    completeCommon();
}

}  // namespace hm
