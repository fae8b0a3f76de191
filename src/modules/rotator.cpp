#include "modules/rotator.hpp"

#include <algorithm>

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* Rotator::messages() const {
    // The sense picture follows the switch wherever the indicators do, so a board that has just
    // been loaded or reset shows the right sweep before anything is selected. The contract's own
    // handlers run first.
    auto showSense = [](Rotator& r) { r.showSense(); };
    static const MessageTable table = MessageTable::of<Rotator>({{"GetCurrent", showSense},
                                                                 {"SetCurrent", showSense},
                                                                 {"Switch", showSense},
                                                                 {"Switch2", showSense}},
                                                                Module::messages());
    return &table;
}

void Rotator::showSense() {
    if (GameObject* m = object(marker2))
        for (auto* sr : m->getAll<SpriteRenderer>()) sr->flipX = !push;
}

void Rotator::selectMarkers() {
    if (!cellAt(worldOf(marker1))) return;
    showSense();
    setStartAnim(marker1, true);
}

void Rotator::deselectMarkers() {
    setStartAnim(marker1, false);
}

void Rotator::activateKind() {
    currentAngle = normalizeDegrees(gameObject().rotation());
    GameObject* hit = unitAt(worldOf(marker1));
    GameObject* gizmo = object(markerGizmo);
    if (hit && phaseGateOpen() && gizmo) {
        takeHold(*hit, true);
        hit->setParent(gizmo);
    } else {
        timer = 0;
        time = 0;
    }
    move = true;
}

void Rotator::actFrame(float dt) {
    if (playSound) {
        sound("ServoPlay");
        playSound = false;
    }
    if (time < 1) time = std::min(1.0f, std::max(0.0f, time + run().speed * dt));
    gameObject().setRotation(turnBetween(currentAngle, endAngle(), time));
    if (time != 1) return;

    // Let go before snapping, so the swept piece ends exactly on its cell's centre.
    const std::vector<GameObject*> carried = releaseAll(markerGizmo);
    if (!carried.empty()) {
        for (GameObject* o : carried) scene().broadcast(*o, "SetOrder");
        if (GameObject* hit = object(markerPoint)) scene().send(*hit, "SetPos");
    }
    move = false;
    completeCommon();
    sendFinished();
    sound("ServoFinishPlay");
    playSound = true;
}

void Rotator::restoreCarried() {
    releaseAll(markerGizmo);
}

}  // namespace hm
