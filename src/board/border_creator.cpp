#include "board/border_creator.hpp"

#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "platform/world.hpp"

namespace hm {

void BorderCreator::start() {
    auto cellAt = [&](ObjectRef marker) {
        GameObject* m = scene().get(marker);
        if (!m) return false;
        return cellUnder(world(), m->position().xy(), grid, &col) != nullptr;
    };
    if (cellAt(marker1)) return;
    if (!cellAt(marker2))
        setShown(world(), border1, true);
    else
        setShown(world(), border2, true);
}

}  // namespace hm
