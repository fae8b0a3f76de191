#include "scene/module_templates.hpp"

#include "board/board_names.hpp"
#include "board/marker_gizmo.hpp"
#include "modules/flag.hpp"
#include "modules/mover.hpp"
#include "modules/phase_badge.hpp"
#include "modules/push_pull.hpp"
#include "modules/rotator.hpp"
#include "modules/spinner.hpp"
#include "modules/switcher.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/palette.hpp"
#include "scene/template_kit.hpp"

namespace hm {

using namespace kit;

namespace {

// The parts every module kind shares: body, trigger area, order record, selection and error
// highlights, and marker points with their own highlights.
struct ModuleParts {
    ObjectRef selection, blockAnim;
};

ModuleParts moduleBody(GameObject& o, Color body, Color colourBlindBody) {
    o.setTag(board::kTagUnit);
    o.setLayer(board::kUnitLayer);
    o.add<TriggerArea>().setCircle(board::kPieceRadius);
    constexpr float kSize = 2 * 0.8f;
    styled(sprite(o, "hexagon", body, {kSize, kSize}, "ModuleLayer", 0), colourBlindBody);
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
    styled(sprite(sel, "hexagonFrame", palette::kSelection, {2 * 0.9f, 2 * 0.9f}, "TopLayer", 1),
           palette::colourBlind::kSelection)
        .opacity = 0;
    sel.add<Animator>().controller = highlightController();
    parts.blockAnim = errorHighlight(o, 2 * 0.86f);
    return parts;
}

// A module of the kind on the shared body, its highlights handed to the kind behaviour.
template <class Kind>
Kind& addModule(GameObject& o, Color body, Color colourBlindBody) {
    const ModuleParts parts = moduleBody(o, body, colourBlindBody);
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

}  // namespace

TemplateRef makePushPull() {
    return std::make_shared<Template>(Template{
        "PushPull", [](GameObject& o) {
            auto& pp = addModule<PushPull>(o, palette::kPushPull, palette::colourBlind::kPushPull);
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

// Shifts the whole line ahead: two chevrons, pointing forward for push and back for pull.
TemplateRef makeMover() {
    return std::make_shared<Template>(Template{
        "Mover", [](GameObject& o) {
            auto& mv = addModule<Mover>(o, palette::kMover, palette::colourBlind::kMover);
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
                styled(
                    sprite(reach, "dot", palette::kMover.withAlpha(200), {0.9f, 0.9f}, "Board", 2),
                    palette::colourBlind::kMover.withAlpha(200));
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
    return std::make_shared<Template>(Template{
        "Rotator", [](GameObject& o) {
            auto& r = addModule<Rotator>(o, palette::kRotator, palette::colourBlind::kRotator);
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
    return std::make_shared<Template>(Template{
        "Spinner", [](GameObject& o) {
            auto& sp = addModule<Spinner>(o, palette::kSpinner, palette::colourBlind::kSpinner);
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
    return std::make_shared<Template>(Template{
        "Switcher", [](GameObject& o) {
            auto& sw = addModule<Switcher>(o, palette::kSwitcher, palette::colourBlind::kSwitcher);
            sw.marker1 = markerPoint(o, "marker1", {0, board::kCellStep});
            sw.marker2 = markerPoint(o, "marker2", {0, -board::kCellStep});
            GameObject& symbol = child(o, "symbol");
            mark(symbol, "arrow", {-0.15f, 0.02f}, 0, {0.28f, 0.56f});
            mark(symbol, "arrow", {0.15f, 0.02f}, 180, {0.28f, 0.56f});
        }});
}

}  // namespace hm
