#pragma once

#include <array>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The outline of one piece: each of its six edges is drawn only where the board ends, and
// decided once, when the piece starts.
class BorderCreator : public Behaviour {
  public:
    // One side of the piece. The probes are points in the piece's own frame: the centre of the
    // neighbour beyond the side, and of the neighbour beyond the next side clockwise.
    struct Side {
        Vec2 ahead{}, clockwise{};
        ObjectRef border1, border2;
    };
    int grid = board::kGridMask;
    ObjectRef col;  // the cell the last probe found, if any
    std::array<Side, 6> sides{};

    void start() override;
};

}  // namespace hm
