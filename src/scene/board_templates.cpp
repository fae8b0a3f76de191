#include "scene/board_templates.hpp"

#include <array>
#include <cmath>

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

namespace {

// One side of the outline piece, in the piece's own frame: where the two probes look and where
// the two ways of drawing its edge run.
struct BorderSideShape {
    Vec2 ahead, clockwise;
    Vec2 from, to1, to2;
};

constexpr float kBorderWidth = 0.09f;

// The same for every piece, so worked out once.
const std::array<BorderSideShape, 6>& borderShape() {
    static const std::array<BorderSideShape, 6> shape = [] {
        std::array<BorderSideShape, 6> out{};
        const float r = board::kCircumradius * 0.985f;
        for (int k = 1; k <= 6; ++k) {
            const float a = sideAngle(k);
            BorderSideShape& s = out[static_cast<std::size_t>(k - 1)];
            s.ahead = Vec2{std::cos(radians(a)), std::sin(radians(a))} * board::kCellStep;
            s.clockwise =
                Vec2{std::cos(radians(a - 60)), std::sin(radians(a - 60))} * board::kCellStep;
            const Vec2 ccwCorner{r * std::cos(radians(a + 30)), r * std::sin(radians(a + 30))};
            const Vec2 cwCorner{r * std::cos(radians(a - 30)), r * std::sin(radians(a - 30))};
            const Vec2 along = (cwCorner - ccwCorner) * (1.0f / length(cwCorner - ccwCorner));
            // Where the outline turns outwards the edge runs on to close the corner; where a
            // neighbour continues the outline it stops at the shared corner.
            s.from = ccwCorner;
            s.to1 = cwCorner + along * (kBorderWidth * 0.5f);
            s.to2 = cwCorner;
        }
        return out;
    }();
    return shape;
}

}  // namespace

TemplateRef makeBorder() {
    return std::make_shared<Template>(
        Template{"Border", [](GameObject& o) {
                     static const char* const kEdgeNames[6] = {"edge1", "edge2", "edge3",
                                                               "edge4", "edge5", "edge6"};
                     const auto& shape = borderShape();
                     // One builder decides all six edges; the probes are points, not objects.
                     auto& bc = o.add<BorderCreator>();
                     for (std::size_t k = 0; k < 6; ++k) {
                         const BorderSideShape& s = shape[k];
                         GameObject& part = child(o, kEdgeNames[k]);
                         auto edge = [&](const char* name, Vec2 to) {
                             GameObject& e = child(part, name);
                             auto& line = e.add<LineRenderer>();
                             line.points = {toVec3(s.from), toVec3(to)};
                             line.width = kBorderWidth;
                             line.color = palette::kEdge;
                             line.layer = "Board";
                             line.order = 3;
                             e.setActive(false);
                             return e.ref();
                         };
                         bc.sides[k] = {s.ahead, s.clockwise, edge("border1", s.to1),
                                        edge("border2", s.to2)};
                     }
                 }});
}

}  // namespace hm
