/*
 * Switches the trigger areas of the unit menu and swaps the phase mode button for its lock, each
 * on a message.
 */
#include "goals/unit_menu_anim.hpp"

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "goals/play_menu.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* UnitMenuAnim::messages() const {
    static const MessageTable table = MessageTable::of<UnitMenuAnim>({
        {"UnitKeysOn", &UnitMenuAnim::UnitKeysOn},
        {"UnitKeysOff", &UnitMenuAnim::UnitKeysOff},
        {"LockPMode", &UnitMenuAnim::LockPMode},
        {"UnLockPMode", &UnitMenuAnim::UnLockPMode},
    });
    return &table;
}

void UnitMenuAnim::UnitKeysOn() {
    setKeysBelow(gameObject(), true);
}
void UnitMenuAnim::UnitKeysOff() {
    setKeysBelow(gameObject(), false);
}

// The two lockers and the button always get opposite states, so the button is hidden while the
// lockers show.
void UnitMenuAnim::lock(bool locked) {
    setShown(world(), locker, locked);
    setShown(world(), locker2, locked);
    setShown(world(), pModeButton, !locked);
}

}  // namespace hm
