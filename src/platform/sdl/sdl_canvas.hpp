#pragma once

#include <memory>
#include <string>

#include "platform/canvas.hpp"

struct SDL_Renderer;

namespace hm {

// Canvas over an SDL renderer: a window's or a software renderer drawing into a surface. Shapes
// are triangle geometry with a one-pixel transparent fringe for antialiasing, gathered into one
// geometry call until text, clear() or flush() comes between; text goes through
// SDL_ttf, with fonts cached per pixel size and rendered runs cached (least recently used go
// first), so a label that stays the same costs one texture copy per frame.
class SdlCanvas final : public Canvas {
  public:
    // The renderer must outlive the canvas. An empty font path means SdlRuntime::fontPath().
    explicit SdlCanvas(SDL_Renderer* renderer, std::string fontPath = {});
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    SDL_Renderer* renderer() const;

    int width() const override;
    int height() const override;
    void clear(Color color) override;
    void fillPolygon(std::span<const Vec2> points, Color color) override;
    void fillCircle(Vec2 centre, float radius, Color color) override;
    void strokePolyline(std::span<const Vec2> points, float width, Color color,
                        bool closed) override;
    void drawText(std::string_view richText, Vec2 anchor, float lineHeight, Color defaultColor,
                  TextAlign align, float opacity = 1.0f) override;
    Vec2 measureText(std::string_view richText, float lineHeight) override;
    void flush() override;

    // Cached text textures (not fonts) are dropped.
    void clearTextCache();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
