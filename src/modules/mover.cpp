#include "modules/mover.hpp"

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

void Mover::update() {
    Module::update();
    showReach();
}

// Marks the board cells of the line it would gather now, so the player sees what it will
// shift; it can be moved or turned during a run, so this follows it.
void Mover::showReach() {
    const ReachKey now{gameObject().position(), gameObject().rotation(), push, true};
    if (now == reachShown_) return;
    reachShown_ = now;
    auto mark = [&](ObjectRef probe, bool inReach) {
        GameObject* p = object(probe);
        GameObject* dot = p ? p->child("reach") : nullptr;
        if (dot) dot->setActive(inReach && cellAt(p->position()));
    };
    for (ObjectRef p : pushMarkers) mark(p, push);
    for (ObjectRef p : pullMarkers) mark(p, !push);
}

void Mover::captureMarkers() {
    if (GameObject* m = object(pushMarker)) marker1_pos = m->localPosition();
    if (GameObject* m = object(pullMarker)) marker2_pos = m->localPosition();
}

void Mover::restoreMarkers() {
    if (GameObject* m = object(pushMarker)) m->setLocalPosition(marker1_pos);
    if (GameObject* m = object(pullMarker)) m->setLocalPosition(marker2_pos);
}

void Mover::selectMarkers() {
    for (ObjectRef p : probes())
        if (object(p) && cellAt(worldOf(p))) setStartAnim(p, true);
}

void Mover::deselectMarkers() {
    for (ObjectRef p : pushMarkers) setStartAnim(p, false);
    for (ObjectRef p : pullMarkers) setStartAnim(p, false);
}

void Mover::activateKind() {
    int gathered = 0;
    GameObject* carrier = object(movingCarrier());
    for (ObjectRef p : probes()) {
        if (!object(p)) continue;
        GameObject* hit = unitAt(worldOf(p));
        if (!hit || !phaseGateOpen() || !carrier) continue;
        takeHold(*hit, true);
        hit->setParent(carrier);
        newPos = worldOf(otherCarrier());
        move = true;
        ++gathered;
    }
    if (gathered == 0) {
        pause = true;
        timer = 0;
    }
}

void Mover::actFrame(float dt) {
    if (playSound) {
        sound("ServoMoverPlay");
        playSound = false;
    }
    GameObject* carrier = object(movingCarrier());
    bool arrived = true;
    if (carrier) {
        const Vec3 next = moveTowards(carrier->position(), newPos, run().speed * dt);
        carrier->setPosition(next);
        arrived = next == newPos;
    }
    if (!arrived) return;

    // The pieces are let go before they snap: a position read back through the carrier's
    // transform is a hair off the cell's centre, and a combiner tells a held block that has been
    // moved by its exact position.
    const std::vector<GameObject*> carried = releaseAll(movingCarrier());
    for (GameObject* o : carried) scene().broadcast(*o, "SetOrder");
    for (GameObject* o : carried) scene().broadcast(*o, "SetPos");
    restoreMarkers();
    move = false;
    sendFinished();
    playSound = true;
    completeCommon();
}

void Mover::restoreCarried() {
    releaseAll(pullMarker);
    releaseAll(pushMarker);
}

}  // namespace hm
