#include "board/border_creator.hpp"

#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "platform/world.hpp"

namespace hm {

void BorderCreator::start() {
    const GameObject& self = gameObject();
    auto cellAt = [&](Vec2 probe) {
        return cellUnder(world(), self.transformPoint(toVec3(probe)).xy(), grid, &col) != nullptr;
    };
    for (const Side& s : sides) {
        // A cell beyond the side: no edge. Otherwise border1 where the board also ends beyond
        // the next side clockwise, border2 where the outline turns round that neighbour.
        if (cellAt(s.ahead)) continue;
        if (!cellAt(s.clockwise))
            setShown(world(), s.border1, true);
        else
            setShown(world(), s.border2, true);
    }
}

}  // namespace hm
