/*
 * Teaches copying a machine between versions, editing the copy and comparing the two. step() moves
 * `part` from 0 to 16, nearly always on a tap of the one control that the visible hint points to,
 * and sends the matching command itself. Steps 1 and 14 wait on the stopwatch instead. Step 10 is
 * shared with placed(), which sets placedPP and so switches that step from its placement half to
 * its DONE half.
 */
#include "tutorials/tutorial10.hpp"

#include "board/board_names.hpp"
#include "platform/game_object.hpp"
#include "tutorials/tutorial_reset.hpp"

namespace hm {

namespace {
// Marker n is locked into slot n, so this must not exceed 7, the highest number lockAnchor()
// takes.
constexpr int kLockedAnchors = 6;
}

void Tutorial10::begin() {
    // Placing stays off as well until step 9, since the lesson starts with a finished machine.
    setHandlers(false, false, false);
    show("tapPlay");
}

void Tutorial10::placed(GameObject& module) {
    // `part` remains 10 until DONE is tapped, so placedPP is what keeps a second overlap from
    // running this again.
    if (part != 10 || placedPP || module.name() != "PushPull") return;
    placedPP = true;
    hide("placePP");
    // The drop selects the new pusher, and its module panel covers the version buttons: DONE
    // first, then A.
    show("tapOk");
    setPlacing(false);
    for (int n = 1; n <= kLockedAnchors; ++n) unlock(n);
}

void Tutorial10::step() {
    switch (part) {
        case 0:
            if (!tappedControl("Play2_icon")) break;
            hide("tapPlay");
            camera("SpeedPlay");
            timerStart = true;
            part = 1;
            break;
        case 1:
            // The stored machine solves the level meanwhile.
            if (timer < 10) break;
            timerStart = false;
            show("tapBack");
            part = 2;
            break;
        case 2:
            if (!tappedControl("Back_icon")) break;
            hide("tapBack");
            camera("BackTutor");
            show("tapCopy");
            tutorialReset(scene());
            sound("LevelButtonPlay");
            part = 3;
            break;
        case 3:
            if (!tappedControl("CopyPaste")) break;
            hide("tapCopy");
            // The same control and message serve twice: here before OpenB is tapped, and again in
            // step 5 after it.
            toTag(board::kTagDataManager, "CopyPaste");
            show("tapB");
            sound("pModePlay");
            part = 4;
            break;
        case 4:
            // Version A keeps the machine; B opens empty.
            if (!tappedControl("OpenB")) break;
            hide("tapB");
            // The number goes with the version tapped: 2 for OpenB, 1 for OpenA in step 11.
            toTag(board::kTagDataManager, "Save", 2);
            show("tapCopy");
            sound("pModePlay");
            part = 5;
            break;
        case 5:
            if (!tappedControl("CopyPaste")) break;
            hide("tapCopy");
            sound("pModePlay");
            toTag(board::kTagDataManager, "CopyPaste");
            show("tapPP1");
            part = 6;
            break;
        case 6:
            // Only the PushPull numbered 2 moves the lesson on. A tap on number 1 leaves 1 in
            // `counter` and returns null, so the hint stays up.
            if (GameObject* m = tappedModule("PushPull", 2)) {
                selectModule(*m);
                hide("tapPP1");
                show("tapDelete");
                part = 7;
            }
            break;
        case 7:
            if (!tappedControl("Trash_icon")) break;
            hide("tapDelete");
            camera("Trash");
            show("tapPP2");
            part = 8;
            break;
        case 8:
            // The numbers closed up: the module that was 3 is 2 now.
            if (GameObject* m = tappedModule("PushPull", 2)) {
                selectModule(*m);
                hide("tapPP2");
                show("tapDelete");
                part = 9;
            }
            break;
        case 9:
            if (!tappedControl("Trash_icon")) break;
            hide("tapDelete");
            camera("Trash");
            show("placePP");
            setPlacing(true);
            // The six cells stay off until placed() turns them on again.
            for (int n = 1; n <= kLockedAnchors; ++n) lockAnchor(n, n);
            // Replaces the 10 seconds or more left from step 1. At 2 the hint loop fires on its
            // next pass, shows the hint and goes back to zero, unless a touch comes first.
            setStopwatch(2, false);
            part = 10;
            break;
        case 10:
            // Until the pusher is down, the break keeps an OK tap from being taken as DONE.
            if (!placedPP) {
                placementHintLoop("placePP");
                break;
            }
            if (!tappedControl("OK_icon")) break;
            hide("tapOk");
            camera("ActivatePlayMenu");
            show("tapA");
            sound("SelectPlay");
            part = 11;
            break;
        case 11:
            if (!tappedControl("OpenA")) break;
            hide("tapA");
            toTag(board::kTagDataManager, "Save", 1);
            show("tapB");
            sound("pModePlay");
            part = 12;
            break;
        case 12:
            if (!tappedControl("OpenB")) break;
            hide("tapB");
            toTag(board::kTagDataManager, "Save", 2);
            show("tapPlay");
            sound("pModePlay");
            part = 13;
            break;
        case 13:
            if (!tappedControl("Play2_icon")) break;
            hide("tapPlay");
            camera("SpeedPlay");
            // Measured from this tap: a release during the placement may have left the
            // stopwatch running.
            setStopwatch(0, true);
            part = 14;
            break;
        case 14:
            // Shorter than the 10 seconds given to the stored machine in step 1; both are plain
            // times and do not ask whether the run has finished.
            if (timer < 6) break;
            timerStart = false;
            show("tapFinishLevel");
            part = 15;
            break;
        case 15:
            // Step 16 has no case, so a further tap on OK does not start the counting again.
            if (finishOnOk()) part = 16;
            break;
        default:
            break;
    }
}

}  // namespace hm
