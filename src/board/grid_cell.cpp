/*
 * Shows or clears a cell's order number on request by message. awake() looks up the label once;
 * without one, the messages still switch the backing.
 */
#include "board/grid_cell.hpp"

#include <string>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void GridCell::awake() {
    if (GameObject* d = scene().get(orderDigit)) text = d->get<TextLabel>();
}

// One table, built on first use, serves all GridCell objects and links message names to methods.
const MessageTable* GridCell::messages() const {
    static const MessageTable table = MessageTable::of<GridCell>({
        {"ShowDigits", &GridCell::ShowDigits},
        {"HideDigits", &GridCell::HideDigits},
    });
    return &table;
}

void GridCell::ShowDigits(int d) {
    if (text) text->text = std::to_string(d);
    if (GameObject* b = scene().get(backing)) b->setActive(true);
}

void GridCell::HideDigits() {
    if (text) text->text.clear();
    if (GameObject* b = scene().get(backing)) b->setActive(false);
}

}  // namespace hm
