#pragma once

#include "platform/behaviour.hpp"
#include "platform/component.hpp"

namespace hm {

// The par of the level on the board, carried by the level's root for the panels that show it:
// the fewest modules known to solve it, 0 when the level has none.
class LevelPar : public Component {
  public:
    int modules = 0;
};

// The "par N" label of the results panel, filled from the level on the board each time the
// panel opens; empty for a level without par.
class ParLabel : public Behaviour {
  public:
    void onEnable() override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

}  // namespace hm
