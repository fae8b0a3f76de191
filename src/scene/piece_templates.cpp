#include "scene/piece_templates.hpp"

#include <cmath>
#include <string>

#include "board/block_filler.hpp"
#include "board/blocked_cell.hpp"
#include "board/board_names.hpp"
#include "board/border_creator.hpp"
#include "board/grid_cell.hpp"
#include "cargo/collector.hpp"
#include "cargo/combiner.hpp"
#include "cargo/combiner_collider.hpp"
#include "cargo/generator.hpp"
#include "cargo/unit_b.hpp"
#include "modules/flag.hpp"
#include "modules/mover.hpp"
#include "modules/phase_badge.hpp"
#include "modules/push_pull.hpp"
#include "modules/rotator.hpp"
#include "modules/spinner.hpp"
#include "modules/switcher.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "scene/palette.hpp"
#include "tools/marker_gizmo.hpp"

namespace hm {

float sideAngle(int k) { return 90.0f - 60.0f * static_cast<float>(k - 1); }

Vec2 sideProbe(int k) {
    const float a = radians(sideAngle(k));
    return {0.5f * std::cos(a), 0.5f * std::sin(a)};
}

std::shared_ptr<const AnimController> highlightController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        ctl->states.push_back({"Off", 0, false, {{0, {}, 1, 0}}, {}});
        ctl->states.push_back(
            {"On", 1.0f, true, {{0, {}, 1, 0.55f}, {0.5f, {}, 1.04f, 1}, {1.0f, {}, 1, 0.55f}}, {}});
        ctl->transitions.push_back({-1, 1, "StartAnim", 1});
        ctl->transitions.push_back({-1, 0, "StartAnim", 0});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

std::shared_ptr<const AnimController> pulseController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        ctl->states.push_back(
            {"Pulse", 0.6f, true, {{0, {}, 1, 1}, {0.3f, {}, 1, 0.45f}, {0.6f, {}, 1, 1}}, {}});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

namespace {

constexpr float kCellDrawSize = 2 * board::kCircumradius * 0.95f;

SpriteRenderer& sprite(GameObject& o, const char* name, Color color, Vec2 size, const char* layer,
                       int order) {
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite = name;
    sr.color = color;
    sr.size = size;
    sr.layer = layer;
    sr.order = order;
    return sr;
}

GameObject& child(GameObject& parent, const std::string& name, Vec2 local = {}, float rot = 0) {
    GameObject& c = parent.scene().createChild(parent, name);
    c.setLocalPosition(toVec3(local));
    c.setLocalRotation(rot);
    return c;
}

std::vector<Vec2> hexagon(float circumradius) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 6; ++i) {
        const float a = radians(60.0f * static_cast<float>(i));
        pts.push_back({circumradius * std::cos(a), circumradius * std::sin(a)});
    }
    return pts;
}

// An error highlight: hidden until a contact shows it, pulsing while shown, and tagged so the
// reset after a run can find and hide every one of them.
ObjectRef errorHighlight(GameObject& parent, float size) {
    GameObject& h = child(parent, "blockAnim");
    h.setTag(board::kTagBlockActive);
    sprite(h, "hexagonFrame", palette::kError, {size, size}, "TopLayer", 5);
    h.add<Animator>().controller = pulseController();
    h.setActive(false);
    return h.ref();
}

// A highlight switched by "StartAnim", invisible when off.
ObjectRef switchedHighlight(GameObject& parent, const char* shape, Color color, float size) {
    GameObject& h = child(parent, "highlight");
    sprite(h, shape, color, {size, size}, "TopLayer", 2).opacity = 0;
    h.add<Animator>().controller = highlightController();
    return h.ref();
}

void sidePieces(GameObject& root, std::array<ObjectRef, 6>& out, Color color, float size,
                const char* layer, int order) {
    for (int k = 1; k <= 6; ++k) {
        GameObject& piece = child(root, "indicator" + std::to_string(k), {}, sideAngle(k) - 90.0f);
        sprite(piece, "piece", color, {size, size}, layer, order);
        piece.setActive(false);
        out[static_cast<std::size_t>(k - 1)] = piece.ref();
    }
}

TemplateRef makeGridCell() {
    return std::make_shared<Template>(Template{"GridCell", [](GameObject& o) {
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
    return std::make_shared<Template>(Template{"Block", [](GameObject& o) {
        o.add<TriggerArea>().setCircle(board::kPieceRadius);
        sprite(o, "hexagon", palette::kBlocked, {kCellDrawSize, kCellDrawSize}, "Board", 0);
        GameObject& mark = child(o, "mark");
        sprite(mark, "cross", palette::kBlockedMark, {0.62f, 0.62f}, "Board", 1);
        o.add<BlockedCell>().blockAnim = errorHighlight(o, kCellDrawSize);
    }});
}

TemplateRef makeBorder() {
    return std::make_shared<Template>(Template{"Border", [](GameObject& o) {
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

TemplateRef makeCollectAnim() {
    static const auto controller = [] {
        auto ctl = std::make_shared<AnimController>();
        // A quick bright pulse that is gone before it spreads far over the neighbours.
        ctl->states.push_back({"Flash", 0.4f, false,
                               {{0, {}, 0.85f, 1}, {0.15f, {}, 1.05f, 0.8f}, {0.4f, {}, 1.25f, 0}},
                               {{0.4f, "DestroyAnim"}}});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return std::make_shared<Template>(Template{"CollectAnim", [](GameObject& o) {
        sprite(o, "hexagonFrame", palette::kCollectorFlash, {kCellDrawSize, kCellDrawSize},
               "TopLayer", 4);
        o.add<CollectAnimation>();
        o.add<Animator>().controller = controller;
    }});
}

TemplateRef makeBlock() {
    return std::make_shared<Template>(Template{"UnitB", [](GameObject& o) {
        o.setTag(board::kTagUnitB);
        o.setLayer(board::kUnitLayer);
        o.add<TriggerArea>().setCircle(board::kPieceRadius);
        constexpr float kSize = 2 * 0.76f;
        sprite(o, "hexagon", palette::kBlockBody, {kSize, kSize}, "ModuleLayer", 2);
        auto& b = o.add<UnitB>();
        sidePieces(o, b.indicator, palette::kBlockPiece, kSize, "ModuleLayer", 3);
        for (int k = 1; k <= 6; ++k) {
            GameObject& m = child(o, "marker" + std::to_string(k), sideProbe(k));
            m.setTag(board::kTagUnitBMarker);
            m.setLayer(board::kMarkerLayer);
            m.add<TriggerArea>().setCircle(0.15f);
            m.setActive(false);
            b.marker[static_cast<std::size_t>(k - 1)] = m.ref();
        }
        b.blockAnim = errorHighlight(o, 2 * 0.82f);
    }});
}

TemplateRef makeGenerator(TemplateRef block) {
    return std::make_shared<Template>(Template{"Generator", [block](GameObject& o) {
        o.setTag(board::kTagGenerator);
        o.add<TriggerArea>().setCircle(board::kPieceRadius);
        sprite(o, "hexagon", palette::kGenerator, {kCellDrawSize, kCellDrawSize}, "Board", 1);
        GameObject& ring = child(o, "ring");
        sprite(ring, "hexagonFrame", palette::kGeneratorPiece.withAlpha(150),
               {kCellDrawSize * 0.9f, kCellDrawSize * 0.9f}, "Board", 2);
        auto& g = o.add<Generator>();
        sidePieces(o, g.indicator, palette::kGeneratorPiece, kCellDrawSize, "Board", 3);
        g.blockAnim = errorHighlight(o, kCellDrawSize);
        g.UnitBPref = block;
    }});
}

TemplateRef makeCollector(TemplateRef collectAnim) {
    return std::make_shared<Template>(Template{"Collector", [collectAnim](GameObject& o) {
        o.setTag(board::kTagCollector);
        o.add<TriggerArea>().setCircle(board::kPieceRadius);
        sprite(o, "hexagon", palette::kCollector, {kCellDrawSize, kCellDrawSize}, "Board", 1);
        auto& c = o.add<Collector>();
        sidePieces(o, c.indicator, palette::kCollectorPiece, kCellDrawSize, "Board", 3);
        for (int k = 1; k <= 6; ++k)
            c.marker[static_cast<std::size_t>(k - 1)] =
                child(o, "marker" + std::to_string(k), sideProbe(k)).ref();
        GameObject& digits = child(o, "counterDigits", {0, -0.02f});
        auto& label = digits.add<TextLabel>();
        label.height = 0.42f;
        label.color = palette::kText;
        label.layer = "Board";
        label.order = 4;
        c.counterDigits = digits.ref();
        c.blockAnim = errorHighlight(o, kCellDrawSize);
        c.CollectAnim = collectAnim;
    }});
}

// The parts every module kind shares: body, trigger area, order record, selection and error
// highlights, and marker points with their own highlights.
struct ModuleParts {
    ObjectRef selection, blockAnim;
};

ModuleParts moduleBody(GameObject& o, Color body) {
    o.setTag(board::kTagUnit);
    o.setLayer(board::kUnitLayer);
    o.add<TriggerArea>().setCircle(board::kPieceRadius);
    constexpr float kSize = 2 * 0.8f;
    sprite(o, "hexagon", body, {kSize, kSize}, "ModuleLayer", 0);
    // A notch on the front edge, so the facing reads even without the arrows.
    GameObject& front = child(o, "front", {0, 0.56f});
    sprite(front, "bar", palette::kModuleMark.withAlpha(170), {0.42f, 0.09f}, "ModuleLayer", 1);
    o.add<Flag>();
    // The phase it keeps to, when it keeps to one: shown by its badge.
    GameObject& badge = child(o, "phaseBadge");
    sprite(badge, "circle", palette::kBadge, {0.36f, 0.36f}, "ModuleLayer", 2);
    auto& badgeText = badge.add<TextLabel>();
    badgeText.height = 0.27f;
    badgeText.color = palette::kModuleMark;
    badgeText.layer = "ModuleLayer";
    badgeText.order = 3;
    badge.setActive(false);
    o.add<PhaseBadge>().label = badge.ref();
    ModuleParts parts;
    GameObject& sel = child(o, "selection");
    parts.selection = sel.ref();
    sprite(sel, "hexagonFrame", palette::kSelection, {2 * 0.9f, 2 * 0.9f}, "TopLayer", 1).opacity = 0;
    sel.add<Animator>().controller = highlightController();
    parts.blockAnim = errorHighlight(o, 2 * 0.86f);
    return parts;
}

// A module of the kind on the shared body, its highlights handed to the kind behaviour.
template <class Kind>
Kind& addModule(GameObject& o, Color body) {
    const ModuleParts parts = moduleBody(o, body);
    auto& kind = o.add<Kind>();
    kind.selection = parts.selection;
    kind.blockAnim = parts.blockAnim;
    return kind;
}

ObjectRef markerPoint(GameObject& o, const char* name, Vec2 at) {
    GameObject& m = child(o, name, at);
    switchedHighlight(m, "ring", palette::kMarkerHighlight, 1.05f);
    m.add<MarkerGizmo>();
    return m.ref();
}

TemplateRef makePushPull() {
    return std::make_shared<Template>(Template{"PushPull", [](GameObject& o) {
        auto& pp = addModule<PushPull>(o, palette::kPushPull);
        pp.marker1 = markerPoint(o, "marker1", {0, board::kCellStep});
        pp.marker2 = markerPoint(o, "marker2", {0, 2 * board::kCellStep});
        GameObject& pushArrow = child(o, "pushArrow", {0, 0.04f});
        sprite(pushArrow, "arrow", palette::kModuleMark, {0.5f, 0.62f}, "ModuleLayer", 1);
        GameObject& pullArrow = child(o, "pullArrow", {0, 0.04f}, 180);
        sprite(pullArrow, "arrow", palette::kModuleMark, {0.5f, 0.62f}, "ModuleLayer", 1);
        pullArrow.setActive(false);
        pp.pushArrow = pushArrow.ref();
        pp.pullArrow = pullArrow.ref();
        auto& arm = o.add<LineRenderer>();
        arm.points = {Vec3{0, 0.3f, 0}, Vec3{0, board::kCellStep - PushPull::kArmShort, 0}};
        arm.width = 0.2f;
        arm.color = palette::kArm;
        arm.layer = "ModuleLayer";
        arm.order = -1;
    }});
}

// An indicator: a shown-or-hidden group of marks drawn on the module's body.
GameObject& indicator(GameObject& o, const char* name, bool shown) {
    GameObject& g = child(o, name);
    g.setActive(shown);
    return g;
}

void mark(GameObject& parent, const char* shape, Vec2 at, float rot, Vec2 size) {
    GameObject& m = child(parent, shape, at, rot);
    sprite(m, shape, palette::kModuleMark, size, "ModuleLayer", 1);
}

// Shifts the whole line ahead: two chevrons, pointing forward for push and back for pull.
TemplateRef makeMover() {
    return std::make_shared<Template>(Template{"Mover", [](GameObject& o) {
        auto& mv = addModule<Mover>(o, palette::kMover);
        // The carriers stay bare: whatever is attached to them is let go when a move ends.
        GameObject& pushCarrier = child(o, "pushMarker", {0, board::kCellStep});
        GameObject& pullCarrier = child(o, "pullMarker", {0, 2 * board::kCellStep});
        mv.pushMarker = mv.marker1 = pushCarrier.ref();
        mv.pullMarker = mv.marker2 = pullCarrier.ref();
        // Each probe point also carries a faint mark of the Mover's reach, lit on board cells
        // of the current direction.
        auto probe = [&](const char* list, int k) {
            const std::string name = list + std::to_string(k);
            const Vec2 at{0, static_cast<float>(k) * board::kCellStep};
            ObjectRef p = markerPoint(o, name.c_str(), at);
            GameObject& reach = child(*o.scene().get(p), "reach");
            sprite(reach, "dot", palette::kMover.withAlpha(200), {0.9f, 0.9f}, "Board", 2);
            reach.setActive(false);
            return p;
        };
        for (int k = 1; k <= 6; ++k)
            mv.pushMarkers[static_cast<std::size_t>(k - 1)] = probe("pushMarkers", k);
        for (int k = 2; k <= 6; ++k)
            mv.pullMarkers[static_cast<std::size_t>(k - 2)] = probe("pullMarkers", k);
        GameObject& pushArrow = indicator(o, "pushArrow", true);
        GameObject& pullArrow = indicator(o, "pullArrow", false);
        for (float y : {0.16f, -0.14f}) {
            mark(pushArrow, "chevron", {0, y}, 0, {0.52f, 0.26f});
            mark(pullArrow, "chevron", {0, -y}, 180, {0.52f, 0.26f});
        }
        mv.pushArrow = pushArrow.ref();
        mv.pullArrow = pullArrow.ref();
    }});
}

// Turns about its own centre, sweeping the piece ahead round to the next cell: a circular
// arrow for the sense of the turn, and a small arrow in its gap for the way the piece ahead
// will go.
TemplateRef makeRotator() {
    return std::make_shared<Template>(Template{"Rotator", [](GameObject& o) {
        auto& r = addModule<Rotator>(o, palette::kRotator);
        r.marker1 = markerPoint(o, "marker1", {0, board::kCellStep});
        GameObject& sense = child(o, "marker2");
        sprite(sense, "arcArrowCW", palette::kModuleMark, {0.78f, 0.78f}, "ModuleLayer", 1);
        r.marker2 = sense.ref();
        GameObject& centre = child(o, "markerGizmo");
        centre.add<MarkerGizmo>();
        r.markerGizmo = centre.ref();
        GameObject& pushArrow = indicator(o, "pushArrow", true);
        GameObject& pullArrow = indicator(o, "pullArrow", false);
        // In the gap of the circular arrow, towards the piece ahead.
        mark(pushArrow, "arrow", {0.03f, 0.36f}, -90, {0.2f, 0.28f});
        mark(pullArrow, "arrow", {-0.03f, 0.36f}, 90, {0.2f, 0.28f});
        r.pushArrow = pushArrow.ref();
        r.pullArrow = pullArrow.ref();
    }});
}

// Turns a neighbour in place: push turns the piece ahead clockwise, pull the piece behind
// counter-clockwise, so the small circular arrow sits on the side that acts.
TemplateRef makeSpinner() {
    return std::make_shared<Template>(Template{"Spinner", [](GameObject& o) {
        auto& sp = addModule<Spinner>(o, palette::kSpinner);
        sp.marker1 = markerPoint(o, "marker1", {0, board::kCellStep});
        sp.marker2 = markerPoint(o, "marker2", {0, -board::kCellStep});
        GameObject& pushArrow = indicator(o, "pushArrow", true);
        GameObject& pullArrow = indicator(o, "pullArrow", false);
        mark(pushArrow, "arcArrowCW", {0, 0.2f}, 0, {0.5f, 0.5f});
        mark(pullArrow, "arcArrowCCW", {0, -0.2f}, 180, {0.5f, 0.5f});
        sp.pushArrow = pushArrow.ref();
        sp.pullArrow = pullArrow.ref();
    }});
}

// Flips the module ahead: a pair of opposed arrows. It has no switch of its own, so no
// direction indicator.
TemplateRef makeSwitcher() {
    return std::make_shared<Template>(Template{"Switcher", [](GameObject& o) {
        auto& sw = addModule<Switcher>(o, palette::kSwitcher);
        sw.marker1 = markerPoint(o, "marker1", {0, board::kCellStep});
        sw.marker2 = markerPoint(o, "marker2", {0, -board::kCellStep});
        GameObject& symbol = child(o, "symbol");
        mark(symbol, "arrow", {-0.15f, 0.02f}, 0, {0.28f, 0.56f});
        mark(symbol, "arrow", {0.15f, 0.02f}, 180, {0.28f, 0.56f});
    }});
}

// Stands under the cargo it merges, like a generator: a cell-sized plate with a merge sign,
// outlined while it holds a block.
TemplateRef makeCombiner() {
    return std::make_shared<Template>(Template{"Combiner", [](GameObject& o) {
        o.setTag(board::kTagCombiner);
        o.setLayer(board::kUnitLayer);
        o.add<TriggerArea>().setCircle(board::kPieceRadius);
        sprite(o, "hexagon", palette::kCombiner, {kCellDrawSize, kCellDrawSize}, "Board", 1);
        GameObject& sign = child(o, "sign");
        sprite(sign, "ring", palette::kCombinerMark, {0.9f, 0.9f}, "Board", 2);
        GameObject& plus = child(o, "plus", {}, 45);
        sprite(plus, "cross", palette::kCombinerMark, {0.78f, 0.78f}, "Board", 2);
        // It stands outside the order; the record is kept for its selected state only.
        o.add<Flag>().counter2 = 1;
        auto& c = o.add<Combiner>();
        GameObject& sel = child(o, "selection");
        sprite(sel, "hexagonFrame", palette::kSelection, {2 * 0.9f, 2 * 0.9f}, "TopLayer", 1)
            .opacity = 0;
        sel.add<Animator>().controller = highlightController();
        c.selection = sel.ref();
        GameObject& hold = child(o, "holdMark");
        sprite(hold, "hexagonFrame", palette::kCombinerMark, {2 * 0.84f, 2 * 0.84f}, "TopLayer", 0);
        hold.setActive(false);
        c.holdMark = hold.ref();
        GameObject& guard = child(o, "CombinerCollider");
        guard.setTag(board::kTagCombinerCollider);
        // Off the unit layer, so that no module's query takes it for a piece; on only during a
        // run.
        auto& area = guard.add<TriggerArea>();
        area.setCircle(board::kPieceRadius);
        area.setEnabled(false);
        guard.add<CombinerCollider>().blockAnim = errorHighlight(guard, kCellDrawSize);
    }});
}

}  // namespace

std::shared_ptr<const PieceTemplates> PieceTemplates::make() {
    auto t = std::make_shared<PieceTemplates>();
    t->gridCell = makeGridCell();
    t->blockedCell = makeBlockedCell();
    t->border = makeBorder();
    t->collectAnim = makeCollectAnim();
    t->block = makeBlock();
    t->generator = makeGenerator(t->block);
    t->collector = makeCollector(t->collectAnim);
    t->pushPull = makePushPull();
    t->mover = makeMover();
    t->rotator = makeRotator();
    t->spinner = makeSpinner();
    t->switcher = makeSwitcher();
    t->combiner = makeCombiner();
    return t;
}

}  // namespace hm
