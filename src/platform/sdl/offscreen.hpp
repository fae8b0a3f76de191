#pragma once

#include <string>

#include "platform/camera.hpp"
#include "platform/math.hpp"
#include "platform/painter.hpp"

namespace hm {

class Scene;

// The colour behind the board when nothing else is drawn.

// Paints the scene into a width x height image, as the camera would show it on a screen of that
// size, and saves it as PNG. Needs no display. On failure returns false and says why in *error.
bool renderToPng(const Scene& scene, const Camera& camera, int width, int height,
                 const std::string& path, std::string* error = nullptr,
                 Color background = kDefaultBackground);

}  // namespace hm
