/*
 * Keeps the label and `currentUnits`, which the results panel reads, in step with the units on the
 * board. `Check` never goes below 0, while `start` stores the plain difference.
 */
#include "goals/level_units.hpp"

#include <string>

#include "board/board_names.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void LevelUnits::awake() {
    if (GameObject* t = scene().get(unitsText)) text1 = t->get<TextLabel>();
}

const MessageTable* LevelUnits::messages() const {
    static const MessageTable table = MessageTable::of<LevelUnits>({
        {"Check", &LevelUnits::Check},
    });
    return &table;
}

void LevelUnits::show(int v) {
    if (text1) text1->text = std::to_string(v);
}

void LevelUnits::start() {
    show(LUnits);
    currentUnits = LUnits;
    const int n = static_cast<int>(scene().countWithTag(board::kTagUnit));
    if (n != 0) {
        show(LUnits - n);
        currentUnits = LUnits - n;
    }
}

void LevelUnits::Check() {
    const int n = static_cast<int>(scene().countWithTag(board::kTagUnit));
    // With a budget of 10, 3 units leave 7 and 12 leave 0. An empty board shows 10 but counts as
    // 0.
    if (n == 0) {
        show(LUnits);
        currentUnits = 0;
    } else if (n > LUnits) {
        show(0);
        currentUnits = 0;
    } else {
        show(LUnits - n);
        currentUnits = LUnits - n;
    }
}

}  // namespace hm
