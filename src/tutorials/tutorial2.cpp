/*
 * Teaches rotating and switching a pusher, then adding a second one. The steps do not run in
 * number order: `part` goes 0, 3, 4, 5, 6, 11, 8, 9, 10, with placed() making the moves out of 0
 * and 6. Cells are opened and closed between steps to steer where a module can go.
 */
#include "tutorials/tutorial2.hpp"

#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace hm {

void Tutorial2::begin() {
    startPlacement();
    // The first cell the player may use is the only one left free; the anchors' cells open
    // and close as the lesson goes on.
    lockAnchor(1, 2);
    // Markers 1 and 2 are crossed with slots 2 and 1. The later lock() and unlock() calls take
    // slots, so unlock(1) frees the cell under marker 2.
    lockAnchor(2, 1);
    lockAnchor(3, 3);
    show("placePP1");
}

void Tutorial2::placed(GameObject& module) {
    if (module.name() != "PushPull") return;
    if (part == 0) {
        // Kept for step 4, which sends Switch straight to this module.
        selectedGo = module.ref();
        hide("placePP1");
        setPlacing(false);
        show("tapRotate");
        unlock(1);
        unlock(3);
        scene().send(module, "Select");
        part = 3;
    } else if (part == 6) {
        selectedGo = module.ref();
        // Slot 1 is open while a module's panel is in use; steps 5 and 11 close it again on OK.
        unlock(1);
        hide("placePP2");
        show("tapOk");
        setPlacing(false);
        scene().send(module, "Select");
        // Step 11 handles this second OK apart from step 5, which would ask for another placement.
        part = 11;
    }
}

void Tutorial2::step() {
    switch (part) {
        case 0:
            placementHintLoop("placePP1");
            break;
        case 3:
            if (!tappedControl("RotateRight_icon")) break;
            hide("tapRotate");
            camera("RotRight");
            show("tapSwitch");
            sound("RotateButtonPlay");
            part = 4;
            break;
        case 4:
            if (!tappedControl("RP_icon")) break;
            hide("tapSwitch");
            toObject(selectedGo, "Switch");
            show("tapOk");
            sound("SwitchChangePlay");
            part = 5;
            break;
        case 5:
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            lock(1);
            show("placePP2");
            camera("ActivatePlayMenu");
            setPlacing(true);
            // With slots 1 and 3 locked in this same step, the second pusher finds only slot 2
            // open among the three.
            unlock(2);
            // Two seconds is the hint loop's limit, so step 6 starts with its hint due at once.
            setStopwatch(2, false);
            sound("SelectPlay");
            lock(3);
            part = 6;
            break;
        case 6:
            placementHintLoop("placePP2");
            break;
        case 11:
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            lock(1);
            show("tapPlay");
            camera("ActivatePlayMenu");
            sound("SelectPlay");
            part = 8;
            break;
        case 8:
            if (!tappedControl("Play1_icon")) break;
            // Step 11 closed this cell; it is opened again before the run starts.
            unlock(1);
            hide("tapPlay");
            camera("Play");
            timerStart = true;
            part = 9;
            break;
        case 9:
            if (timer < 8.6f) break;
            setStopwatch(0, false);
            show("tapFinishLevel");
            part = 10;
            break;
        case 10:
            finishOnOk();
            break;
        default:
            break;
    }
}

}  // namespace hm
