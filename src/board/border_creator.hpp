#pragma once

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// One edge of a piece's outline: drawn only where the board ends, and decided once.
class BorderCreator : public Behaviour {
  public:
    int grid = board::kGridMask;
    ObjectRef col;
    ObjectRef marker1, marker2;
    ObjectRef border1, border2;

    void start() override;
};

}  // namespace hm
