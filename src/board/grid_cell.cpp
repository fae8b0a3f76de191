#include "board/grid_cell.hpp"

#include <string>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void GridCell::awake() {
    if (GameObject* d = scene().get(orderDigit)) text = d->get<TextLabel>();
    on("ShowDigits", &GridCell::ShowDigits);
    on("HideDigits", &GridCell::HideDigits);
}

void GridCell::ShowDigits(int d) {
    if (text) text->text = std::to_string(d);
}

void GridCell::HideDigits() {
    if (text) text->text.clear();
}

}  // namespace hm
