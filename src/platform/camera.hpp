/*
 * Maps between screen pixels (y down from the top left) and world units (y up) around the camera's
 * position; the two conversions are inverses and share one scale for both axes.
 */
#pragma once

#include "platform/math.hpp"

namespace hm {

// Orthographic camera looking down the board normal from (x, y, -10).
struct Camera {
    Vec3 position{6.0f, 10.6f, -10.0f};
    float halfHeight = 9.0f;
    int screenWidth = 540;
    int screenHeight = 960;

    // By default 960 / 18, about 53.3 pixels per unit.
    float pixelsPerUnit() const { return screenHeight / (2.0f * halfHeight); }
    Vec2 screenToWorld(Vec2 px) const {
        const float ppu = pixelsPerUnit();
        return {position.x + (px.x - screenWidth * 0.5f) / ppu,
                position.y - (px.y - screenHeight * 0.5f) / ppu};
    }
    Vec2 worldToScreen(Vec2 w) const {
        const float ppu = pixelsPerUnit();
        return {(w.x - position.x) * ppu + screenWidth * 0.5f,
                screenHeight * 0.5f - (w.y - position.y) * ppu};
    }
};

}  // namespace hm
