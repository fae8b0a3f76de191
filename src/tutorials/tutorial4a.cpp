/*
 * Guides the player through placing two pushers, turning one and playing, with `part` as the
 * shared state. placed() takes it from 0 to 2 and then to 4, and step() repeats the placement hint
 * in between. From 4 on step() alone advances, one awaited tap or time per state, until 8 waits
 * for the finish.
 */
#include "tutorials/tutorial4a.hpp"

#include "platform/game_object.hpp"

namespace hm {

void Tutorial4a::begin() {
    startPlacement();
    lockAnchor(1, 1);
    lockAnchor(2, 2);
    show("placePP1");
}

void Tutorial4a::placed(GameObject& module) {
    if (module.name() != "PushPull") return;
    if (part == 0) {
        hide("placePP1");
        show("placePP2");
        // Anchor 1 stays locked until the second drop, so only lock 2 is lifted for it.
        unlock(2);
        part = 2;
    } else if (part == 2) {
        hide("placePP1");
        // The second cell's hint goes too: its pusher is standing on it.
        hide("placePP2");
        setPlacing(false);
        show("tapRotate");
        unlock(1);
        part = 4;
    }
}

void Tutorial4a::step() {
    switch (part) {
        case 0:
            placementHintLoop("placePP1");
            break;
        case 2:
            placementHintLoop("placePP2");
            break;
        case 4:
            if (!tappedControl("RotateLeft_icon")) break;
            hide("tapRotate");
            camera("RotLeft");
            show("tapOk");
            sound("RotateButtonPlay");
            part = 5;
            break;
        case 5:
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            // Lock 1 is held from this tap until "Play1_icon" is tapped in state 6.
            lock(1);
            show("tapPlay");
            camera("ActivatePlayMenu");
            sound("SelectPlay");
            part = 6;
            break;
        case 6:
            if (!tappedControl("Play1_icon")) break;
            unlock(1);
            hide("tapPlay");
            camera("Play");
            timerStart = true;
            part = 7;
            break;
        case 7:
            // With 8.5 on the timer the state still waits; 8.6 or more moves on.
            if (timer < 8.6f) break;
            setStopwatch(0, false);
            show("tapFinishLevel");
            part = 8;
            break;
        case 8:
            finishOnOk();
            break;
        default:
            break;
    }
}

}  // namespace hm
