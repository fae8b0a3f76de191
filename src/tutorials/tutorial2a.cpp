/*
 * Leads the player through placing, turning and running one pusher as a state machine held in
 * `part`. placed() reacts to the drop and moves `part` from 0 to 3, after which step() handles one
 * awaited tap or time per state up to 7. Each state leaves early until its condition holds, so the
 * taps count only in that order.
 */
#include "tutorials/tutorial2a.hpp"

#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace hm {

void Tutorial2a::begin() {
    startPlacement();
    lockAnchor(1, 1);
    show("placePP1");
}

// After the first accepted drop `part` is 3, so later drops and modules of other names return at
// once.
void Tutorial2a::placed(GameObject& module) {
    if (part != 0 || module.name() != "PushPull") return;
    unlock(1);
    hide("placePP1");
    setPlacing(false);
    show("tapRotate");
    if (GameObject* pusher = scene().find("PushPull")) scene().send(*pusher, "Select");
    part = 3;
}

void Tutorial2a::step() {
    switch (part) {
        case 0:
            placementHintLoop("placePP1");
            break;
        case 3:
            if (!tappedControl("RotateRight_icon")) break;
            hide("tapRotate");
            camera("RotRight");
            show("tapOk");
            sound("RotateButtonPlay");
            part = 4;
            break;
        case 4:
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            // Lock 1, released by the drop, is put back here and held until the tap on
            // "Play1_icon".
            lock(1);
            show("tapPlay");
            camera("ActivatePlayMenu");
            sound("SelectPlay");
            part = 5;
            break;
        case 5:
            if (!tappedControl("Play1_icon")) break;
            unlock(1);
            hide("tapPlay");
            camera("Play");
            timerStart = true;
            part = 6;
            break;
        case 6:
            if (timer < 4.6f) break;
            setStopwatch(0, false);
            show("tapFinishLevel");
            part = 7;
            break;
        case 7:
            finishOnOk();
            break;
        default:
            break;
    }
}

}  // namespace hm
