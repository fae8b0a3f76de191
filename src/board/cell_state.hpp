#pragma once

#include <cstdint>

#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class GameObject;
class World;

// The object whose trigger area on a layer in mask holds the point (the earliest created when
// several do), or none. When record is given it keeps the hit, as the pieces' markerPoint
// fields do.
GameObject* objectAt(World& world, Vec2 point, int mask, ObjectRef* record = nullptr);

// Cell lookup on the cell layers: none when the point is off the board.
inline GameObject* cellUnder(World& world, Vec2 point, int mask, ObjectRef* record = nullptr) {
    return objectAt(world, point, mask, record);
}

// Moves the piece to the centre of the cell under it, if there is one, then sets its local
// scale: what a piece does when a move or turn of it has ended.
void snapToCell(World& world, GameObject& piece, int mask, Vec3 scale, ObjectRef* record = nullptr);

// A cell's tag and layer always change together: free is "GridCell" on its layer, taken is
// "UsedGridCell" on "UsedGrid". Both return the cell changed, if any.
GameObject* markCellUsed(World& world, Vec2 point, int mask);
GameObject* markCellFree(World& world, Vec2 point, int mask);

}  // namespace hm
