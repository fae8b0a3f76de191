#pragma once

#include <cstdint>

#include "platform/math.hpp"

namespace hm {

class GameObject;
class World;

// The cell whose area holds the point on the given cell layers, or none (off the board).
GameObject* cellUnder(World& world, Vec2 point, std::uint32_t mask);
// A cell's tag and layer always change together: free is "GridCell" on its layer, taken is
// "UsedGridCell" on "UsedGrid". Both return the cell changed, if any.
GameObject* markCellUsed(World& world, Vec2 point, std::uint32_t mask);
GameObject* markCellFree(World& world, Vec2 point, std::uint32_t mask);

}  // namespace hm
