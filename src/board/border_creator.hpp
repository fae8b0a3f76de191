#pragma once

#include <array>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/render_components.hpp"

namespace hm {

// What every outline piece draws, in the piece's own frame, side by side (side 1 straight up,
// then clockwise). The probes are the centres of the neighbour beyond the side and of the
// neighbour beyond the next side clockwise. An edge runs from `from` to `to1` where the outline
// turns outwards (running on to close the corner) and to `to2` where a neighbour continues it.
struct BorderShape {
    struct Side {
        Vec2 ahead{}, clockwise{};
        Vec2 from{}, to1{}, to2{};
    };
    std::array<Side, 6> sides{};
    float width = 0.1f;
    Color color{};
    DrawLayer layer = "Default";
    int order = 0;
};

// The outline of one piece: each of its six edges is drawn only where the board ends, decided
// once, when the piece starts. Only the edges drawn are made: side k's is an object "edgek"
// holding one line, "border1" where the board also ends beyond the next side clockwise,
// "border2" where the outline turns round that neighbour.
class BorderCreator : public Behaviour {
  public:
    int grid = board::kGridMask;
    ObjectRef col;  // the cell the last probe found, if any
    const BorderShape* shape = nullptr;

    void start() override;
};

}  // namespace hm
