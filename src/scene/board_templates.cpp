/*
 * Defines templates for the free cell, the blocked cell and the outline piece, each with a build
 * function that dresses a new object. The two cell builders set up trigger area and sprites first
 * and add the component last, so that it can take refs to children that already exist. Outline
 * pieces get no parts here: they share one table of side geometry, worked out on first use and
 * passed to the component as a pointer.
 */
#include "scene/board_templates.hpp"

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
            // A function-local static, so the corners are worked out for the first cell and reused
            // for later ones.
            static const std::vector<Vec2> outline = hexagon(board::kCircumradius);
            o.add<TriggerArea>().setPolygon(outline);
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
            // The disc starts hidden; the cell keeps a ref to it, taken below.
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

// The same for every outline piece, so worked out once.
const BorderShape& borderShape() {
    static const BorderShape shape = [] {
        BorderShape out;
        out.width = 0.09f;
        out.color = palette::kEdge;
        out.layer = "Board";
        out.order = 3;
        // Just inside the cell's own corners, at 98.5% of the circumradius.
        const float r = board::kCircumradius * 0.985f;
        for (int k = 1; k <= 6; ++k) {
            const float a = sideAngle(k);
            BorderShape::Side& s = out.sides[static_cast<std::size_t>(k - 1)];
            s.ahead = Vec2{std::cos(radians(a)), std::sin(radians(a))} * board::kCellStep;
            s.clockwise =
                Vec2{std::cos(radians(a - 60)), std::sin(radians(a - 60))} * board::kCellStep;
            // A side's corners lie 30 degrees either way of its direction: a side facing 90 runs
            // from the corner at 120 to the one at 60.
            const Vec2 ccwCorner{r * std::cos(radians(a + 30)), r * std::sin(radians(a + 30))};
            const Vec2 cwCorner{r * std::cos(radians(a - 30)), r * std::sin(radians(a - 30))};
            const Vec2 along = (cwCorner - ccwCorner) * (1.0f / length(cwCorner - ccwCorner));
            s.from = ccwCorner;
            // to1 runs half a line width past the corner, 0.045 for a width of 0.09, while to2
            // stops on the corner itself.
            s.to1 = cwCorner + along * (out.width * 0.5f);
            s.to2 = cwCorner;
        }
        return out;
    }();
    return shape;
}

}  // namespace

// The component gets a plain pointer to a static, which stays valid until the program exits.
TemplateRef makeBorder() {
    // The edges are made when the piece starts and can see its neighbours.
    auto build = [](GameObject& o) { o.add<BorderCreator>().shape = &borderShape(); };
    return std::make_shared<Template>(Template{"Border", build});
}

}  // namespace hm
