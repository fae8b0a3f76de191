#include "board/cell_state.hpp"

#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

GameObject* cellUnder(World& world, Vec2 point, std::uint32_t mask) {
    TriggerArea* a = world.physics().overlapPoint(point, mask);
    return a ? &a->gameObject() : nullptr;
}

GameObject* markCellUsed(World& world, Vec2 point, std::uint32_t mask) {
    GameObject* cell = cellUnder(world, point, mask);
    if (cell) {
        cell->setTag(board::kTagUsedGridCell);
        cell->setLayer(board::kUsedGridLayer);
    }
    return cell;
}

GameObject* markCellFree(World& world, Vec2 point, std::uint32_t mask) {
    GameObject* cell = cellUnder(world, point, mask);
    if (cell) {
        cell->setTag(board::kTagGridCell);
        cell->setLayer(board::kGridCellLayer);
    }
    return cell;
}

}  // namespace hm
