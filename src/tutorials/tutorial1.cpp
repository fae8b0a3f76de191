/*
 * Walks the player through placing one pusher, reading its tip and playing the level. `part` goes
 * 0, 3, 4, 5, 6, 7, 8: placed() makes the first move, and step() makes the others on a tap or on
 * elapsed time.
 */
#include "tutorials/tutorial1.hpp"

#include "platform/game_object.hpp"

namespace hm {

void Tutorial1::begin() {
    startPlacement();
    // These two cells stay off for the whole lesson; skipping it turns them on again.
    lockAnchor(1, 1);
    lockAnchor(2, 2);
    show("placePP1");
}

void Tutorial1::placed(GameObject& module) {
    if (part != 0 || module.name() != "PushPull") return;
    hide("placePP1");
    setPlacing(false);
    show("tapButtonQuest");
    timerStart = false;
    part = 3;
}

void Tutorial1::step() {
    switch (part) {
        case 0:
            placementHintLoop("placePP1");
            break;
        case 3:
            if (!tappedControl("Quest_icon")) break;
            hide("tapButtonQuest");
            camera("ShowTip", std::string("PushPull"));
            sound("OptionsPlay");
            timerStart = true;
            part = 4;
            break;
        case 4:
            if (tappedControl("CloseTip")) {
                camera("CloseTip");
                sound("OptionsPlay");
                hide("tapCloseTip");
                setStopwatch(0, false);
                show("tapOk");
                part = 5;
            } else if (timerStart && timer >= 10) {
                // The player has read long enough: point at the way back.
                show("tapCloseTip");
                // Stopped at zero, so the hint is raised once while the step goes on waiting for
                // CloseTip.
                setStopwatch(0, false);
            }
            break;
        case 5:
            if (!tappedControl("OK_icon")) break;
            okToPlayMenu();
            part = 6;
            break;
        case 6:
            if (!tappedControl("Play1_icon")) break;
            hide("tapPlay");
            camera("Play");
            setStopwatch(0, true);
            part = 7;
            break;
        case 7:
            // The finish hint goes by time since the Play tap, not by the state of the run, so a
            // slower or faster machine needs another number here.
            if (timer < 5) break;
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
