#include "modules/flag.hpp"
#include "board/cell_state.hpp"

#include "board/board_names.hpp"
#include "platform/world.hpp"

namespace hm {

void Flag::awake() {
    on("SetCounter", &Flag::SetCounter);
    on("SetOrder", &Flag::SetOrder);
    on("HideOrder", &Flag::HideOrder);
    on("PM", &Flag::PM);
    on("Load", &Flag::Load);
    on("SelectFlag", &Flag::SelectFlag);
    on("DeselectFlag", &Flag::DeselectFlag);
}

void Flag::start() {
    if (isLoad) return;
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
