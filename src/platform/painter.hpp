#pragma once

#include <span>
#include <string_view>

#include "platform/camera.hpp"
#include "platform/canvas.hpp"
#include "platform/math.hpp"

namespace hm {

class Scene;

inline constexpr Color kDefaultBackground{22, 26, 34, 255};

// Clears the canvas to the background and draws every shown sprite, line and text label of the
// active objects, back to front by draw layer, then order within the layer, then creation (and
// component order within one object). The camera's screen size should be the canvas's.
void paintScene(const Scene& scene, const Camera& camera, Canvas& canvas, Color background);

// An affine map from a sprite's local frame to pixels.
struct PixelFrame {
    Vec2 origin;    // where local (0, 0) lands
    Vec2 ex{1, 0};  // pixels per local unit along x
    Vec2 ey{0, 1};  // ... along y
    Vec2 apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    // Pixels per local unit, averaged over directions (for line widths and circle detail).
    float scale() const;
};

// Draws one procedural sprite, centred on the frame's origin. Names and what size means:
//   hexagon        flat-topped hexagon (corners at 0, 60, ... degrees), corner radius size.x/2
//                  (size.y/2 vertically: regular when size is square)
//   hexagonFrame   that hexagon's outline, 0.08 * size.x wide, centred on the outline
//   circle         disc of diameter size.x (size.y vertically)
//   ring           that circle's outline, 0.12 * size.x wide, centred on the outline
//   square, rect   size.x by size.y
//   roundedRect    size.x by size.y, corner radius 0.2 * the smaller side
//   card           size.x by size.y, corner radius 0.05 * the smaller side (large panels)
//   arrow          bold arrow pointing along +y filling size.x by size.y; the head is the top half
//   chevron        open V pointing along +y filling size.x by size.y
//   triangle       pointing along +y filling size.x by size.y
//   piece          trapezoid slab on the top side of the hexagon above: its outer side on that
//                  side, inner side parallel 0.22 * size.x further in, slanted sides along the
//                  corner radii (with a hairline gap, so six of them read as six pieces)
//   arcArrowCW     240-degree arc of radius size.x/2, 0.12 * size.x wide, opening towards +y,
//   arcArrowCCW    with an arrowhead at its end, turning clockwise / counter-clockwise (y up)
//   dot            disc of diameter 0.3 * size.x
//   cross          an X filling size.x by size.y, arms 0.2 * the smaller side thick
//   bar            size.x by size.y with fully rounded ends
//   fastForward    two triangles nose to tail pointing along +y, filling size.x by size.y
//   stepForward    a triangle pointing along +y with a bar across its nose
//   tick           a check mark filling size.x by size.y
//   padlock        a closed padlock: shackle arc over a rounded body
//   trash          a bin with lid and handle
//   swapArrows     an up arrow and a down arrow side by side
//   meter0..meter6 a progress meter filling size.x by size.y: six cells side by side, the first
//                  N in the colour, the rest at a quarter of its opacity
// Any other name draws a magenta size.x by size.y square, so that a misspelt name is noticed.
// A size that is not positive draws nothing; mirroring is the frame's business (flipX).
void paintSprite(Canvas& canvas, std::string_view name, Vec2 size, const PixelFrame& frame,
                 Color color);

// The names paintSprite knows.
std::span<const std::string_view> spriteNames();

}  // namespace hm
