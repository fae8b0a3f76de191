#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// On a level's board: shows the help buttons its level names (the play panel holds one hidden
// button per help window, named as the dispatcher knows it) at the panel's free places, in
// the order given, for as long as the board lives.
class LevelTips : public Behaviour {
  public:
    std::vector<std::string> tips;  // button names: "SpeedPlayTip", "MMTip", ...
    std::vector<Vec2> slots;        // where the first, second, ... stands, in the panel

    void start() override;
    void onDestroy() override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

  private:
    std::vector<ObjectRef> shown_;
};

}  // namespace hm
