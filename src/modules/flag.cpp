/*
 * Keeps a module's order number and shows or hides it on the board cell beneath, which is looked
 * up by position at that moment; where no cell is found, nothing is sent.
 */
#include "modules/flag.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* Flag::messages() const {
    static const MessageTable table = MessageTable::of<Flag>({
        {"SetCounter", &Flag::SetCounter},
        {"SetOrder", &Flag::SetOrder},
        {"HideOrder", &Flag::HideOrder},
        {"PM", &Flag::PM},
        {"Load", &Flag::Load},
        {"SelectFlag", &Flag::SelectFlag},
        {"DeselectFlag", &Flag::DeselectFlag},
    });
    return &table;
}

void Flag::start() {
    if (isLoad) return;
    // With counter2 at zero the number is the count of tagged units at this moment, for example 4
    // when four are present; a loaded piece skips this and keeps its number.
    counter = counter2 != 0 ? 0 : static_cast<int>(scene().countWithTag(board::kTagUnit));
}

GameObject* Flag::cellUnder() {
    return hm::cellUnder(world(), gameObject().position().xy(), grid, &markerPoint);
}

void Flag::SetCounter(int c) {
    counter = c;
    SetOrder();
}

void Flag::SetOrder() {
    if (GameObject* cell = cellUnder()) scene().send(*cell, "ShowDigits", counter);
}

void Flag::HideOrder() {
    if (GameObject* cell = cellUnder()) scene().send(*cell, "HideDigits");
}

}  // namespace hm
