/*
 * Draws a picture without a window: the caller's paint function fills an enlarged
 * software-rendered surface, which is then halved until it has the requested size. renderToPng
 * goes through paintOffscreen with a scene painter and saves the surface it gets back. Failures
 * return as a null handle or false, with the reason in the optional error string.
 */
#include "platform/sdl/offscreen.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "platform/painter.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_runtime.hpp"

namespace hm {

namespace {

// The software rasteriser places triangle corners on a half-pixel grid, too coarse for the
// canvas's one-pixel soft edges; drawing four times as large and halving twice (each halving a
// 2x2 average) gives smooth edges and text instead.
constexpr int kHalvings = 2;
constexpr int kMaxSide = 8192;  // of the image as drawn, before halving

SurfaceHandle makeSurface(int w, int h) {
    return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888),
            &SDL_FreeSurface};
}

SurfaceHandle fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return {nullptr, &SDL_FreeSurface};
}

}  // namespace

SurfaceHandle paintOffscreen(int width, int height, const std::function<void(Canvas&)>& paint,
                             std::string* error, int halvings) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        if (error) *error = "image size out of range";
        return {nullptr, &SDL_FreeSurface};
    }
    if (!SdlRuntime::ensureCore(error)) return {nullptr, &SDL_FreeSurface};
    // The loop below drops a halving while the longer side would pass kMaxSide: 3000 << 2 is
    // 12000, over 8192, so that image is drawn 6000 wide and halved once.
    halvings = std::clamp(halvings, 0, kHalvings);
    while (halvings > 0 && std::max(width, height) << halvings > kMaxSide) --halvings;
    const int scale = 1 << halvings;
    SurfaceHandle surface = makeSurface(width * scale, height * scale);
    if (!surface)
        return fail(error, "cannot create a " + std::to_string(width) + "x" +
                               std::to_string(height) + " image");
    {
        // The inner scope destroys the canvas and then the renderer before the surface they draw
        // into is read or replaced.
        std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer(
            SDL_CreateSoftwareRenderer(surface.get()), &SDL_DestroyRenderer);
        if (!renderer) return fail(error, "cannot create a software renderer");
        SdlCanvas canvas(renderer.get());
        paint(canvas);
        // Shapes wait in the canvas's batch and then in SDL's command queue, so both are flushed,
        // in this order, before the pixels are complete.
        canvas.flush();
        SDL_RenderFlush(renderer.get());
    }
    for (int i = 0; i < halvings; ++i) {
        // Both sides are multiples of 1 << halvings, so no division leaves a remainder and the
        // last surface is exactly width x height.
        SurfaceHandle half = makeSurface(surface->w / 2, surface->h / 2);
        if (!half || SDL_SoftStretchLinear(surface.get(), nullptr, half.get(), nullptr) != 0)
            return fail(error, "cannot scale the image down");
        surface = std::move(half);
    }
    return surface;
}

bool renderToPng(const Scene& scene, const Camera& camera, int width, int height,
                 const std::string& path, std::string* error, Color background) {
    SurfaceHandle surface = paintOffscreen(
        width, height,
        [&](Canvas& canvas) {
            Camera view = camera;
            view.screenWidth = canvas.width();
            view.screenHeight = canvas.height();
            paintScene(scene, view, canvas, background);
        },
        error);
    if (!surface) return false;
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        fail(error, "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace hm
