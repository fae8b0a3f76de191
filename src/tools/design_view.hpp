#pragma once

#include "platform/camera.hpp"

namespace hm {

class Canvas;
class Scene;

// The design view: over a painted scene, the icon of every design marker (what its kind says)
// and of every marked template point, as the designer sees them while building a level.
void paintDesignMarkers(const Scene& scene, const Camera& camera, Canvas& canvas);

}  // namespace hm
