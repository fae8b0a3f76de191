#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/camera.hpp"
#include "platform/math.hpp"
#include "platform/painter.hpp"

struct SDL_Surface;

namespace hm {

class Canvas;
class Scene;

// Paints the scene into a width x height image, as the camera would show it on a screen of that
// size, and saves it as PNG. Needs no display. On failure returns false and says why in *error.
bool renderToPng(const Scene& scene, const Camera& camera, int width, int height,
                 const std::string& path, std::string* error = nullptr,
                 Color background = kDefaultBackground);

using SurfaceHandle = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// The image renderToPng saves, painted by any function: it gets a canvas that may be larger
// than width x height (the picture is drawn large and scaled down for smooth edges), so it
// should size what it draws by the canvas. Null on failure, with the reason in *error.
// halvings (0 to 2) sets how much larger it is drawn: 2 (four times) for the smoothest edges,
// fewer for speed.
SurfaceHandle paintOffscreen(int width, int height, const std::function<void(Canvas&)>& paint,
                             std::string* error = nullptr, int halvings = 2);

}  // namespace hm
