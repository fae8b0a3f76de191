#pragma once

#include "platform/object_ref.hpp"

namespace hm {

class Cam;
class Scene;

// The results panel of a solved level, hidden until the level is complete.
ObjectRef buildResultsPanel(Scene& scene);
// The help windows the module panel and the tips open in the windows band.
void addHelpTips(Cam& cam);

}  // namespace hm
