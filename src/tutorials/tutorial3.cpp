/*
 * Scripts two runs of the same two-pusher machine, with `part` as the state that placed() and
 * step() share. The drops take `part` from 0 through 1 to 3; from there taps and the timer drive
 * step(). States 3 to 7 turn a pusher, play and stop, states 8 to 12 select and switch each pusher
 * in turn, and 13 to 15 play again and wait for the finish. A state whose condition is not met
 * breaks without side effects and is tried again on the next call.
 */
#include "tutorials/tutorial3.hpp"

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

void Tutorial3::begin() {
    startPlacement();
    // The first four anchors stay locked throughout: the two pushers have their cells only.
    for (int n = 1; n <= 7; ++n) lockAnchor(n, n);
    show("placePP1");
}

// A drop counts only while `part` is 0 or 1. Once the second has set it to 3, another "PushPull"
// matches neither branch and changes nothing.
void Tutorial3::placed(GameObject& module) {
    if (module.name() != "PushPull") return;
    if (part == 0) {
        selectedGo = module.ref();
        hide("placePP1");
        show("placePP2");
        // Anchor 7 opens only after the first drop, while 5 and 6 wait until both pushers are
        // down.
        unlock(7);
        scene().send(module, "Select");
        part = 1;
    } else if (part == 1) {
        selectedGo = module.ref();
        hide("placePP1");
        // The second cell's hint goes too: its pusher is standing on it.
        hide("placePP2");
        setPlacing(false);
        unlock(5);
        unlock(6);
        show("tapRotate");
        scene().send(module, "Select");
        part = 3;
    }
}

void Tutorial3::step() {
    switch (part) {
        case 1:
            placementHintLoop("placePP2");
            break;
        case 0:
            placementHintLoop("placePP1");
            break;
        case 3:
            if (!tappedControl("RotateLeft_icon")) break;
            hide("tapRotate");
            camera("RotLeft");
            show("tapOk");
            sound("RotateButtonPlay");
            part = 4;
            break;
        case 4:
            if (!tappedControl("OK_icon")) break;
            okToPlayMenu();
            part = 5;
            break;
        case 5:
            if (!tappedControl("Play1_icon")) break;
            hide("tapPlay");
            camera("Play");
            timerStart = true;
            part = 6;
            break;
        case 6:
            if (timer < 3) break;
            // Stops the count without clearing it, so `timer` keeps a value of at least 3.
            timerStart = false;
            show("tapStop");
            part = 7;
            break;
        case 7:
            if (!stopTapped()) break;
            hide("tapStop");
            camera("TutorialStop");
            scene().sendToTag(board::kTagUnit, "SetCurrent");
            show("tapPP1");
            part = 8;
            break;
        case 8:
            // A null result means module 1 has not been tapped, so the script stays in state 8.
            if (GameObject* m = tappedModule("PushPull", 1)) {
                selectModule(*m);
                hide("tapPP1");
                show("tapSwitch");
                part = 9;
            }
            break;
        case 9:
            if (!tappedControl("RP_icon")) break;
            hide("tapSwitch");
            toObject(currentSelected, "Switch");
            show("tapPP2");
            sound("SwitchChangePlay");
            part = 10;
            break;
        case 10:
            if (GameObject* m = tappedModule("PushPull", 2)) {
                // Sent before selectModule(), while `currentSelected` still stands for the first
                // pusher; the other way round the message would go to the one just chosen.
                toObject(currentSelected, "Deselect");
                selectModule(*m);
                hide("tapPP2");
                show("tapSwitch");
                part = 11;
            }
            break;
        case 11:
            if (!tappedControl("RP_icon")) break;
            hide("tapSwitch");
            toObject(currentSelected, "Switch");
            show("tapOk");
            counter = 0;
            sound("SwitchChangePlay");
            part = 12;
            break;
        case 12:
            if (!tappedControl("OK_icon")) break;
            okToPlayMenu();
            part = 13;
            break;
        case 13:
            // A module still finishing its move from the stopped run would carry on into the
            // new one.
            if (!tappedControl("Play1_icon") || runState(world()).onMove) break;
            hide("tapPlay");
            camera("Play");
            // The first run left `timer` at 3 or more, so setting `timerStart` alone would bring
            // the finish hint early. Starting from 0 gives this run its full 8.
            setStopwatch(0, true);
            part = 14;
            break;
        case 14:
            // Exactly 8 still waits here, whereas state 6 lets exactly 3 through.
            if (!(timer > 8)) break;
            show("tapFinishLevel");
            part = 15;
            break;
        case 15:
            // State 16 has no case, so finishOnOk() is not called again once it has returned true.
            if (finishOnOk()) part = 16;
            break;
        default:
            break;
    }
}

}  // namespace hm
