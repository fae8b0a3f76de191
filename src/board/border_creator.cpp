/*
 * Draws the board's outline around one piece, once, at its start. For each side it probes for
 * neighbouring cells and creates a line only where none lies ahead, so the neighbours must exist
 * before this runs.
 */
#include "board/border_creator.hpp"

#include "board/cell_state.hpp"
#include "platform/world.hpp"

namespace hm {

void BorderCreator::start() {
    GameObject& self = gameObject();
    // A piece already on its way out (the board was left before its first frame) draws nothing.
    if (!shape || self.isDestroyed()) return;
    static const char* const kSideNames[6] = {"edge1", "edge2", "edge3", "edge4", "edge5", "edge6"};
    // Probes are in the piece's own frame and are converted to world positions here. Each call
    // overwrites col, with an empty reference on a miss.
    auto cellAt = [&](Vec2 probe) {
        return cellUnder(world(), self.transformPoint(toVec3(probe)).xy(), grid, &col) != nullptr;
    };
    for (std::size_t k = 0; k < shape->sides.size(); ++k) {
        const BorderShape::Side& s = shape->sides[k];
        if (cellAt(s.ahead)) continue;
        const bool runsOn = !cellAt(s.clockwise);
        GameObject& side = scene().createChild(self, kSideNames[k]);
        GameObject& edge = scene().createChild(side, runsOn ? "border1" : "border2");
        auto& line = edge.add<LineRenderer>();
        line.points = {toVec3(s.from), toVec3(runsOn ? s.to1 : s.to2)};
        line.width = shape->width;
        line.color = shape->color;
        line.layer = shape->layer;
        line.order = shape->order;
    }
}

}  // namespace hm
