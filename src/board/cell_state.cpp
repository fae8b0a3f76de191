/*
 * Finds cells by a point query and changes their state. The lookup, the snap and both marking
 * functions go through objectAt(), so the layer mask passed in decides which cells they can see.
 */
#include "board/cell_state.hpp"

#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

GameObject* setCellState(GameObject* cell, const char* tag, int layer) {
    if (cell) {
        cell->setTag(tag);
        cell->setLayer(layer);
    }
    return cell;
}

}  // namespace

GameObject* objectAt(World& world, Vec2 point, int mask, ObjectRef* record) {
    TriggerArea* a = world.physics().overlapPoint(point, static_cast<std::uint32_t>(mask));
    GameObject* hit = a ? &a->gameObject() : nullptr;
    if (record) *record = hit ? hit->ref() : ObjectRef{};
    return hit;
}

// Off the board the piece keeps its position, but its scale is still set.
void snapToCell(World& world, GameObject& piece, int mask, Vec3 scale, ObjectRef* record) {
    if (GameObject* cell = cellUnder(world, piece.position().xy(), mask, record))
        piece.setPosition(cell->position());
    piece.setLocalScale(scale);
}

GameObject* markCellUsed(World& world, Vec2 point, int mask) {
    return setCellState(cellUnder(world, point, mask), board::kTagUsedGridCell,
                        board::kUsedGridLayer);
}

// The mask must include the cell's present layer: a used cell is on layer 10, bit 1024, so
// kFreeCellMask (512) would not find it.
GameObject* markCellFree(World& world, Vec2 point, int mask) {
    return setCellState(cellUnder(world, point, mask), board::kTagGridCell, board::kGridCellLayer);
}

}  // namespace hm
