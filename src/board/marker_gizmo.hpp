#pragma once

#include <string>

#include "platform/behaviour.hpp"

namespace hm {

// Marks a point of a template (a module's reach, a border's probe) so that the designer sees it
// in the design view; the game itself never looks at it.
class MarkerGizmo : public Behaviour {
  public:
    std::string gizmo = "marker.png";
};

}  // namespace hm
