/*
 * Runs a stored machine through two stepping passes with a change of order between them, then
 * plays it. step() is a state machine on `part`: 0 and 1 step and stop, 2 to 4 reset the board,
 * pick the module and reorder it, 5 to 8 step again, play and finish. Both passes count through
 * stepPlayTapped() and so share `counter`.
 */
#include "tutorials/tutorial4.hpp"

#include "tutorials/tutorial_reset.hpp"

namespace hm {

void Tutorial4::begin() {
    setHandlers(false, false, false);
    show("tapStepPlay");
}

void Tutorial4::step() {
    switch (part) {
        case 0:
            if (!stepPlayTapped(4)) break;
            hide("tapStepPlay");
            show("tapStop");
            part = 1;
            break;
        case 1:
            if (!stopTapped()) break;
            hide("tapStop");
            // The reset comes before the module is asked for, so the reordering starts from the
            // reset machine.
            tutorialReset(scene());
            show("tapPP1");
            part = 2;
            break;
        case 2:
            if (GameObject* m = tappedModule("PushPull", 3)) {
                selectModule(*m);
                hide("tapPP1");
                show("tapOrderDown");
                part = 3;
            }
            break;
        case 3:
            if (!tappedControl("OrderDown_icon")) break;
            camera("OrderDown");
            hide("tapOrderDown");
            show("tapOk");
            sound("OrderChangePlay");
            part = 4;
            break;
        case 4:
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            camera("ActivatePlayMenu");
            show("tapStepPlay");
            // The first pass ends with `counter` at 4. Without this line the second would reach 16
            // after only 12 more steps.
            counter = 0;
            sound("SelectPlay");
            part = 5;
            break;
        case 5:
            if (!stepPlayTapped(16)) break;
            hide("tapStepPlay");
            show("tapPlay");
            part = 6;
            break;
        case 6:
            if (!tappedControl("Play1_icon")) break;
            hide("tapPlay");
            camera("Play");
            timerStart = true;
            part = 7;
            break;
        case 7:
            if (timer < 12) break;
            timerStart = false;
            show("tapFinishLevel");
            part = 8;
            break;
        case 8:
            if (finishOnOk()) part = 9;
            break;
        default:
            break;
    }
}

}  // namespace hm
