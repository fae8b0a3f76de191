/*
 * Paints a list of tiles into one grid image and writes it as a PNG. The layout is checked and the
 * sheet's size worked out before any surface is made. Each tile is then painted on a surface of
 * its own and copied into its cell, and a second pass draws the two lines of text straight onto
 * the sheet through a software renderer. The file is written last, so a failure before that point
 * leaves nothing at the path.
 */
#include "platform/sdl/contact_sheet.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "platform/canvas.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_runtime.hpp"

namespace hm {
namespace {

// The text, shortened with an ellipsis until it fits the width (whole UTF-8 characters only).
std::string fitted(Canvas& canvas, std::string text, float lineHeight, float width) {
    if (canvas.measureText(text, lineHeight).x <= width) return text;
    // Each round drops one character and measures again with the ellipsis included, since the
    // ellipsis takes up room too. If even a lone ellipsis is too wide, the loop ends with the text
    // empty and nothing is drawn for it.
    while (!text.empty()) {
        // Drop the last character with its continuation bytes.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty()) text.pop_back();
        const std::string shown = text + "\u2026";
        if (canvas.measureText(shown, lineHeight).x <= width) return shown;
    }
    return text;
}

}  // namespace

bool renderContactSheet(std::span<const SheetTile> tiles, const SheetLayout& layout,
                        const std::string& path, std::string* error) {
    // For failures of SDL or SDL_image calls, whose reason is in SDL_GetError(). The layout and
    // size checks write their own text, as no SDL call has failed there.
    auto failed = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    if (layout.columns < 1 || layout.tileWidth < 1 || layout.tileHeight < 1 ||
        layout.captionHeight < 0 || layout.gap < 0) {
        if (error) *error = "contact sheet layout out of range";
        return false;
    }
    if (!SdlRuntime::ensureCore(error)) return false;
    const int count = static_cast<int>(tiles.size());
    // Fewer tiles than columns narrow the sheet: 5 tiles in an 11-column layout give 5 columns. No
    // tiles at all still give one blank cell, which also keeps the divisions by columns valid.
    const int columns = std::max(1, std::min(layout.columns, count));
    // Rounds up, so 12 tiles in 11 columns take (12 + 10) / 11 = 2 rows.
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int cellW = layout.tileWidth + layout.gap,
              cellH = layout.tileHeight + layout.captionHeight + layout.gap;
    // Each cell carries the gap on its right and bottom; the extra one is the left and top margin.
    // With the default layout, 11 columns are 11 * 188 + 8 = 2076 pixels wide.
    const int width = columns * cellW + layout.gap, height = rows * cellH + layout.gap;
    if (width > 16384 || height > 16384) {
        if (error)
            *error = "contact sheet of " + std::to_string(width) + "x" + std::to_string(height) +
                     " is too large";
        return false;
    }
    SurfaceHandle sheet{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface};
    if (!sheet) return failed("cannot create the sheet");
    const Color bg = layout.background;
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, bg.r, bg.g, bg.b, bg.a));

    auto origin = [&](int i) {
        return SDL_Point{layout.gap + (i % columns) * cellW, layout.gap + (i / columns) * cellH};
    };
    for (int i = 0; i < count; ++i) {
        SurfaceHandle tile = paintOffscreen(layout.tileWidth, layout.tileHeight,
                                            tiles[static_cast<std::size_t>(i)].paint, error);
        // paintOffscreen was handed error itself, so its message is left as it is.
        if (!tile) return false;
        const SDL_Point at = origin(i);
        // Built anew for each tile because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect dst{at.x, at.y, layout.tileWidth, layout.tileHeight};
        if (SDL_BlitSurface(tile.get(), nullptr, sheet.get(), &dst) != 0)
            return failed("cannot place a tile");
    }
    {
        // The renderer draws into the sheet's own pixels, so it must go before the sheet does;
        // this block ends it before the PNG is saved.
        std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer(
            SDL_CreateSoftwareRenderer(sheet.get()), &SDL_DestroyRenderer);
        if (!renderer) return failed("cannot create a software renderer");
        SdlCanvas canvas(renderer.get());
        // Text sizes and offsets scale with the caption strip: a height of 40 gives a caption line
        // of 15.2 and a detail line of 12.16.
        const float line = static_cast<float>(layout.captionHeight) * 0.38f;
        for (int i = 0; i < count; ++i) {
            const SheetTile& t = tiles[static_cast<std::size_t>(i)];
            const SDL_Point at = origin(i);
            const float x = static_cast<float>(at.x) + static_cast<float>(layout.tileWidth) * 0.5f;
            const float y = static_cast<float>(at.y + layout.tileHeight);
            const float room = static_cast<float>(layout.tileWidth);
            canvas.drawText(fitted(canvas, t.caption, line, room), {x, y + line * 0.75f}, line,
                            layout.caption, TextAlign::Center);
            canvas.drawText(fitted(canvas, t.detail, line * 0.8f, room), {x, y + line * 1.95f},
                            line * 0.8f, layout.detail, TextAlign::Center);
        }
        // The canvas is flushed first, then the renderer, whose queued drawing must reach the
        // sheet's pixels before they are saved.
        canvas.flush();
        SDL_RenderFlush(renderer.get());
    }
    if (IMG_SavePNG(sheet.get(), path.c_str()) != 0) return failed("cannot write " + path);
    return true;
}

}  // namespace hm
