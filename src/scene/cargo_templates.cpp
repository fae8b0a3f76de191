/*
 * Defines the templates for cargo blocks, the stations that emit, take and merge them, and the
 * flash shown on collection. Templates are chained by argument: the block template goes into the
 * generator's, the flash template into the collector's, so those two must be made first. Each
 * builder lays its parts out in rising sort order and stores refs to them in the object's main
 * component. Six-sided parts are numbered 1 to 6 when placed but stored at index 0 to 5.
 */
#include "scene/cargo_templates.hpp"

#include "board/board_names.hpp"
#include "cargo/collector.hpp"
#include "cargo/combiner.hpp"
#include "cargo/combiner_collider.hpp"
#include "cargo/generator.hpp"
#include "cargo/unit_b.hpp"
#include "modules/flag.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/palette.hpp"
#include "scene/template_kit.hpp"

namespace hm {

using namespace kit;

TemplateRef makeCollectAnim() {
    // Built once and shared by all flashes as a pointer to const, so no single flash can change
    // the animation for the others.
    static const auto controller = [] {
        auto ctl = std::make_shared<AnimController>();
        // A quick bright pulse that is gone before it spreads far over the neighbours.
        ctl->states.push_back({"Flash",
                               0.4f,
                               false,
                               {{0, {}, 0.85f, 1}, {0.15f, {}, 1.05f, 0.8f}, {0.4f, {}, 1.25f, 0}},
                               {{0.4f, "DestroyAnim"}}});
        // The last key and the DestroyAnim event both fall at 0.4, the length of the state, so the
        // frame has faded to nothing when the event fires. Changing the length means moving all
        // three together.
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return std::make_shared<Template>(
        Template{"CollectAnim", [](GameObject& o) {
                     sprite(o, "hexagonFrame", palette::kCollectorFlash,
                            {kCellDrawSize, kCellDrawSize}, "TopLayer", 4);
                     o.add<CollectAnimation>();
                     o.add<Animator>().controller = controller;
                 }});
}

namespace {

// The block's side markers, named once rather than spelt out for every block made.
constexpr const char* kMarkerNames[6] = {"marker1", "marker2", "marker3",
                                         "marker4", "marker5", "marker6"};

}  // namespace

// The block carries its side markers as real child objects with trigger areas of their own, unlike
// the collector, which stores bare positions.
TemplateRef makeBlock() {
    return std::make_shared<Template>(
        Template{"UnitB", [](GameObject& o) {
                     o.setTag(board::kTagUnitB);
                     o.setLayer(board::kUnitLayer);
                     o.add<TriggerArea>().setCircle(board::kPieceRadius);
                     // The body is 1.52 across and its error highlight below 1.64, so the
                     // highlight shows as a rim around the block.
                     constexpr float kSize = 2 * 0.76f;
                     sprite(o, "hexagon", palette::kBlockBody, {kSize, kSize}, "ModuleLayer", 2);
                     auto& b = o.add<UnitB>();
                     // Fills the indicator array with one piece per side, one sort step above the
                     // body.
                     sidePieces(o, b.indicator, palette::kBlockPiece,
                                palette::colourBlind::kBlockPiece, kSize, "ModuleLayer", 3);
                     for (int k = 1; k <= 6; ++k) {
                         // Side k uses name and slot k - 1, so side 1 is marker1 in slot 0 and
                         // side 6 is marker6 in slot 5.
                         GameObject& m = child(o, kMarkerNames[k - 1], sideProbe(k));
                         m.setTag(board::kTagUnitBMarker);
                         // A layer apart from the block's own unit layer, so a query limited to
                         // units does not pick up the markers.
                         m.setLayer(board::kMarkerLayer);
                         m.add<TriggerArea>().setCircle(0.15f);
                         // Markers start switched off; the component holds the refs needed to turn
                         // them on.
                         m.setActive(false);
                         b.marker[static_cast<std::size_t>(k - 1)] = m.ref();
                     }
                     b.blockAnim = errorHighlight(o, 2 * 0.82f);
                 }});
}

// The template is captured by value, so the builder still holds it long after this call has
// returned, whenever a generator is made.
TemplateRef makeGenerator(TemplateRef block) {
    return std::make_shared<Template>(
        Template{"Generator", [block](GameObject& o) {
                     o.setTag(board::kTagGenerator);
                     o.add<TriggerArea>().setCircle(board::kPieceRadius);
                     styled(sprite(o, "hexagon", palette::kGenerator,
                                   {kCellDrawSize, kCellDrawSize}, "Board", 1),
                            palette::colourBlind::kGenerator);
                     GameObject& ring = child(o, "ring");
                     // The alpha of 150 is applied to both the normal and the colour-blind colour,
                     // so the ring stays equally faint in either palette.
                     styled(sprite(ring, "hexagonFrame", palette::kGeneratorPiece.withAlpha(150),
                                   {kCellDrawSize * 0.9f, kCellDrawSize * 0.9f}, "Board", 2),
                            palette::colourBlind::kGeneratorPiece.withAlpha(150));
                     auto& g = o.add<Generator>();
                     sidePieces(o, g.indicator, palette::kGeneratorPiece,
                                palette::colourBlind::kGeneratorPiece, kCellDrawSize, "Board", 3);
                     g.blockAnim = errorHighlight(o, kCellDrawSize);
                     // A template rather than an object: nothing is emitted while the generator is
                     // being built.
                     g.UnitBPref = block;
                 }});
}

TemplateRef makeCollector(TemplateRef collectAnim) {
    return std::make_shared<Template>(
        Template{"Collector", [collectAnim](GameObject& o) {
                     o.setTag(board::kTagCollector);
                     o.add<TriggerArea>().setCircle(board::kPieceRadius);
                     styled(sprite(o, "hexagon", palette::kCollector,
                                   {kCellDrawSize, kCellDrawSize}, "Board", 1),
                            palette::colourBlind::kCollector);
                     auto& c = o.add<Collector>();
                     sidePieces(o, c.indicator, palette::kCollectorPiece,
                                palette::colourBlind::kCollectorPiece, kCellDrawSize, "Board", 3);
                     // Only the six probe positions are kept, with no child objects or trigger
                     // areas behind them.
                     for (int k = 1; k <= 6; ++k)
                         c.marker[static_cast<std::size_t>(k - 1)] = sideProbe(k);
                     GameObject& digits = child(o, "counterDigits", {0, -0.02f});
                     auto& label = digits.add<TextLabel>();
                     label.height = 0.42f;
                     label.color = palette::kText;
                     label.layer = "Board";
                     // One above the side pieces at 3, so the count stays readable where they
                     // meet.
                     label.order = 4;
                     c.counterDigits = digits.ref();
                     c.blockAnim = errorHighlight(o, kCellDrawSize);
                     c.CollectAnim = collectAnim;
                 }});
}

// Stands under the cargo it merges, like a generator: a cell-sized plate with a merge sign,
// outlined while it holds a block.
TemplateRef makeCombiner() {
    return std::make_shared<Template>(
        Template{"Combiner", [](GameObject& o) {
                     o.setTag(board::kTagCombiner);
                     // On the same layer as the blocks, which the generator and the collector are
                     // not given here.
                     o.setLayer(board::kUnitLayer);
                     o.add<TriggerArea>().setCircle(board::kPieceRadius);
                     styled(sprite(o, "hexagon", palette::kCombiner, {kCellDrawSize, kCellDrawSize},
                                   "Board", 1),
                            palette::colourBlind::kCombiner);
                     GameObject& sign = child(o, "sign");
                     sprite(sign, "ring", palette::kCombinerMark, {0.9f, 0.9f}, "Board", 2);
                     // The cross turned by 45 degrees reads as a plus inside the ring.
                     GameObject& plus = child(o, "plus", {}, 45);
                     sprite(plus, "cross", palette::kCombinerMark, {0.78f, 0.78f}, "Board", 2);
                     // It stands outside the order; the record is kept for its selected state only.
                     o.add<Flag>().counter2 = 1;
                     auto& c = o.add<Combiner>();
                     // Selection is hidden by zero opacity, not by switching the object off, so
                     // its animator stays on an active object. The hold mark below is simply
                     // inactive instead.
                     GameObject& sel = child(o, "selection");
                     styled(sprite(sel, "hexagonFrame", palette::kSelection, {2 * 0.9f, 2 * 0.9f},
                                   "TopLayer", 1),
                            palette::colourBlind::kSelection)
                         .opacity = 0;
                     sel.add<Animator>().controller = highlightController();
                     c.selection = sel.ref();
                     GameObject& hold = child(o, "holdMark");
                     // At 1.68 across it fits inside the 1.8 selection frame and sorts one below
                     // it, so both can be seen at once.
                     sprite(hold, "hexagonFrame", palette::kCombinerMark, {2 * 0.84f, 2 * 0.84f},
                            "TopLayer", 0);
                     hold.setActive(false);
                     c.holdMark = hold.ref();
                     // A second trigger area of the same radius, on its own child, so it can be
                     // tagged and switched apart from the combiner's main area.
                     GameObject& guard = child(o, "CombinerCollider");
                     guard.setTag(board::kTagCombinerCollider);
                     // Off the unit layer, so that no module's query takes it for a piece; on only
                     // during a run.
                     auto& area = guard.add<TriggerArea>();
                     area.setCircle(board::kPieceRadius);
                     area.setEnabled(false);
                     // The highlight is hung on the guard, not on the combiner, so it belongs to
                     // the object whose component plays it.
                     guard.add<CombinerCollider>().blockAnim = errorHighlight(guard, kCellDrawSize);
                 }});
}

}  // namespace hm
