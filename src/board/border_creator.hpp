#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// One edge of a piece's outline: drawn only where the board ends, and decided once.
class BorderCreator : public Behaviour {
public:
    int grid = 1536;
    ObjectRef col;
    ObjectRef marker1, marker2;
    ObjectRef border1, border2;

    void start() override;
};

}  // namespace hm
