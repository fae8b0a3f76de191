#include "scene/board_templates.hpp"

#include "board/blocked_cell.hpp"
#include "board/board_names.hpp"
#include "board/border_creator.hpp"
#include "board/grid_cell.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/palette.hpp"
#include "scene/template_kit.hpp"

namespace hm {

using namespace kit;

TemplateRef makeGridCell() {
    return std::make_shared<Template>(Template{
        "GridCell", [](GameObject& o) {
            o.setTag(board::kTagGridCell);
            o.setLayer(board::kGridCellLayer);
            o.add<TriggerArea>().setPolygon(hexagon(board::kCircumradius));
            sprite(o, "hexagon", palette::kCell, {kCellDrawSize, kCellDrawSize}, "Board", 0);
            GameObject& digits = child(o, "orderDigit", {0, -0.5f});
            auto& label = digits.add<TextLabel>();
            label.height = 0.3f;
            label.color = palette::kDigit;
            label.layer = "UI";
            label.order = 1;
            // A dark disc behind the digit keeps it legible over any module's markings.
            GameObject& backing = child(digits, "backing");
            sprite(backing, "circle", palette::kDigitBacking, {0.4f, 0.4f}, "UI", 0);
            backing.setActive(false);
            auto& cell = o.add<GridCell>();
            cell.orderDigit = digits.ref();
            cell.backing = backing.ref();
        }});
}

TemplateRef makeBlockedCell() {
    return std::make_shared<Template>(Template{
        "Block", [](GameObject& o) {
            o.add<TriggerArea>().setCircle(board::kPieceRadius);
            styled(
                sprite(o, "hexagon", palette::kBlocked, {kCellDrawSize, kCellDrawSize}, "Board", 0),
                palette::colourBlind::kBlocked);
            GameObject& mark = child(o, "mark");
            sprite(mark, "cross", palette::kBlockedMark, {0.62f, 0.62f}, "Board", 1);
            o.add<BlockedCell>().blockAnim = errorHighlight(o, kCellDrawSize);
        }});
}

TemplateRef makeBorder() {
    return std::make_shared<Template>(Template{
        "Border", [](GameObject& o) {
            const float r = board::kCircumradius * 0.985f;
            for (int k = 1; k <= 6; ++k) {
                const float a = sideAngle(k);
                GameObject& part = child(o, "edge" + std::to_string(k));
                auto& bc = part.add<BorderCreator>();
                const Vec2 out{std::cos(radians(a)), std::sin(radians(a))};
                const Vec2 cw{std::cos(radians(a - 60)), std::sin(radians(a - 60))};
                bc.marker1 = child(part, "marker1", out * board::kCellStep).ref();
                bc.marker2 = child(part, "marker2", cw * board::kCellStep).ref();
                const Vec2 ccwCorner{r * std::cos(radians(a + 30)), r * std::sin(radians(a + 30))};
                const Vec2 cwCorner{r * std::cos(radians(a - 30)), r * std::sin(radians(a - 30))};
                const Vec2 along = (cwCorner - ccwCorner) * (1.0f / length(cwCorner - ccwCorner));
                constexpr float kWidth = 0.09f;
                auto edge = [&](const char* name, Vec2 from, Vec2 to) {
                    GameObject& e = child(part, name);
                    auto& line = e.add<LineRenderer>();
                    line.points = {toVec3(from), toVec3(to)};
                    line.width = kWidth;
                    line.color = palette::kEdge;
                    line.layer = "Board";
                    line.order = 3;
                    e.setActive(false);
                    return e.ref();
                };
                // Where the outline turns outwards the edge runs on to close the corner; where a
                // neighbour continues the outline it stops at the shared corner.
                bc.border1 = edge("border1", ccwCorner, cwCorner + along * (kWidth * 0.5f));
                bc.border2 = edge("border2", ccwCorner, cwCorner);
            }
        }});
}

}  // namespace hm
