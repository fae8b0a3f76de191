/*
 * Has the player place a rotator, open and close its tip, then play, with `part` as the state.
 * placed() moves it from 0 to 2, and step() carries it on to 8, where no case is left to run. The
 * timer is used twice, once while the tip is open and once for the run.
 */
#include "tutorials/tutorial7.hpp"

#include "platform/game_object.hpp"

namespace hm {

void Tutorial7::begin() {
    startPlacement();
    for (int n = 1; n <= 4; ++n) lockAnchor(n, n);
    show("placeRot");
}

void Tutorial7::placed(GameObject& module) {
    // Only the first "Rotator" is accepted, as `part` is 2 from then on.
    if (part != 0 || module.name() != "Rotator") return;
    hide("placeRot");
    setPlacing(false);
    for (int n = 1; n <= 4; ++n) unlock(n);
    show("tapQuest");
    part = 2;
}

void Tutorial7::step() {
    switch (part) {
        case 0:
            placementHintLoop("placeRot");
            break;
        case 2:
            if (!tappedControl("Quest_icon")) break;
            hide("tapQuest");
            camera("ShowTip", std::string("Rotator"));
            timerStart = true;
            sound("OptionsPlay");
            part = 3;
            break;
        case 3:
            if (!tappedControl("CloseTip")) break;
            camera("CloseTip");
            // Clears the time gathered while the tip was open. If the player read for 10, state 6
            // would otherwise reach its 18 after only 8 of the run.
            setStopwatch(0, false);
            show("tapOk");
            sound("OptionsPlay");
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
            if (timer < 18) break;
            timerStart = false;
            show("tapFinishLevel");
            part = 7;
            break;
        case 7:
            if (finishOnOk()) part = 8;
            break;
        default:
            break;
    }
}

}  // namespace hm
