/*
 * Counts step taps for the stepping scripts, refusing those made during a move.
 */
#include "tutorials/tutorial4_stepping.hpp"

#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

bool SteppingTutorial::stepPlayTapped(int count) {
    if (!tappedControl("StepPlay_icon") || runState(world()).onMove) return false;
    camera("PlayStep");
    ++counter;
    // Equality is true for one tap only; reuse needs `counter` zeroed.
    return counter == count;
}

}  // namespace hm
