#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/math.hpp"

namespace hm {

class Canvas;

// One picture of a contact sheet with two lines of text under it.
struct SheetTile {
    std::function<void(Canvas&)> paint;  // draws into a canvas of the tile's own, sized by it
    std::string caption;
    std::string detail;
};

struct SheetLayout {
    int columns = 11;
    int tileWidth = 180, tileHeight = 243;
    int captionHeight = 40;
    int gap = 8;
    Color background{12, 14, 19, 255};
    Color caption{235, 236, 240, 255};
    Color detail{150, 156, 168, 255};
};

// Lays the tiles out in rows, each painted off-screen on its own (nothing strays into its
// neighbours), and saves the sheet as PNG. On failure returns false and says why in *error.
bool renderContactSheet(std::span<const SheetTile> tiles, const SheetLayout& layout,
                        const std::string& path, std::string* error = nullptr);

}  // namespace hm
