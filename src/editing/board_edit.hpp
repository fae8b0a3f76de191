#pragma once

#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace hm {

class GameObject;
class TriggerArea;
class World;

// What placing, dragging and the module panel share: where the pointer is on the board, which
// free cell a released piece goes to, and how a lifted piece draws and hides from queries.

// The primary pointer in world units, as the main camera sees it.
Vec2 pointerWorld(World& world);

// Every free cell whose area comes within 0.8 of the centre, in query order.
std::vector<TriggerArea*> freeCellsNear(World& world, Vec2 centre);
// Of those, the one tagged "GridCell" nearest to the centre, measured centre to centre; the
// earlier one wins a tie. None when no cell is near.
TriggerArea* chooseCell(const std::vector<TriggerArea*>& cells, Vec2 centre);

// Moves every renderer of the hierarchy on draw layer `from` to `to`.
void moveDrawLayer(GameObject& root, std::string_view from, std::string_view to);
// The piece's own trigger areas on or off.
void setTriggerAreas(GameObject& piece, bool on);

}  // namespace hm
