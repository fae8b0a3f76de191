/*
 * Draws an icon at the position of each active object that carries a design marker or a marked
 * point. The painting function walks the scene's objects and hands the gizmo's file name to the
 * icon drawer, which looks it up in a fixed table and paints the matching sprite through the
 * camera. It only reads the scene, and it belongs after the scene's own painting so the icons lie
 * on top.
 */
#include "tools/design_view.hpp"

#include <string_view>

#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "board/marker_gizmo.hpp"
#include "platform/canvas.hpp"
#include "platform/painter.hpp"
#include "platform/scene.hpp"

namespace hm {
namespace {

// Ties a gizmo's file name to the sprite drawn in its place; the file itself is not opened here.
struct Icon {
    std::string_view file;
    std::string_view sprite;
    float size;  // world units
    Color color;
};

// The editor icons, drawn with the game's own sprites. An icon name missing here draws the
// painter's magenta square, so a misspelt gizmo shows up.
constexpr Icon kIcons[] = {
    {"gridGizmo2.png", "hexagonFrame", 1.5f, {120, 200, 255, 200}},
    {"gridGizmo.png", "cross", 0.9f, {255, 110, 110, 230}},
    {"Collector.png", "ring", 1.1f, {255, 190, 80, 240}},
    {"Generator.png", "circle", 0.6f, {90, 230, 200, 240}},
    {"marker.png", "dot", 0.9f, {255, 240, 90, 255}},
};

void drawIcon(Canvas& canvas, const Camera& camera, std::string_view file, Vec2 at) {
    const float ppu = camera.pixelsPerUnit();
    PixelFrame frame;
    frame.origin = camera.worldToScreen(at);
    frame.ex = {ppu, 0};
    // World y points up and screen y down, hence the minus. Without it the icons would be upside
    // down.
    frame.ey = {0, -ppu};
    for (const Icon& icon : kIcons) {
        if (icon.file == file) {
            paintSprite(canvas, icon.sprite, {icon.size, icon.size}, frame, icon.color);
            return;
        }
    }
    paintSprite(canvas, "unknown icon", {0.5f, 0.5f}, frame, {255, 255, 255, 255});
}

}  // namespace

void paintDesignMarkers(const Scene& scene, const Camera& camera, Canvas& canvas) {
    for (const GameObject* o : scene.objects()) {
        // This also skips an object that is itself active under an inactive parent.
        if (!o->activeInHierarchy()) continue;
        if (const auto* editor = o->get<CustomEditor>())
            drawIcon(canvas, camera, editor->gizmo, o->position().xy());
        // Tested separately from the editor above, so an object with both components gets both
        // icons, this one last.
        if (const auto* point = o->get<MarkerGizmo>())
            drawIcon(canvas, camera, point->gizmo, o->position().xy());
    }
    canvas.flush();
}

}  // namespace hm
