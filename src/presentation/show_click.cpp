#include "presentation/show_click.hpp"

#include <algorithm>

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* ShowClick::messages() const {
    static const MessageTable table = MessageTable::of<ShowClick>({{"Click", &ShowClick::Click}});
    return &table;
}

void ShowClick::Click() {
    setShown(world(), click, true);
    shownFor_ = 0;
    wakeUpdates();
}

void ShowClick::update() {
    // Nothing to count until the next click: most of the time, for every control.
    if (shownFor_ < 0) {
        sleepUpdates();
        return;
    }
    // Unscaled by fast play: the blink is for the finger, not the machine.
    shownFor_ += world().time().deltaTime() / std::max(world().time().timeScale(), 1.0f);
    if (shownFor_ < kShownSeconds) return;
    shownFor_ = -1;
    setShown(world(), click, false);
    sleepUpdates();
}

}  // namespace hm
