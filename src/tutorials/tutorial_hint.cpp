#include "tutorials/tutorial_hint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "board/board_names.hpp"
#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"

namespace hm {
namespace {

// Above every panel, window and the results card, below the fader.
constexpr int kHintOrder = 500;
constexpr Color kHintColor{255, 200, 40, 255};
constexpr Color kCaptionPlate{12, 14, 20, 225};
constexpr Color kCaptionText{255, 236, 170, 255};
constexpr float kCellRing = 1.6f;  // inside a cell's hexagon, clear of its neighbours
constexpr float kCaptionHeight = 0.36f;
constexpr float kCaptionGap = 0.25f;
constexpr float kViewMargin = 0.15f;
// Around a control the ring leaves this much of a gap.
constexpr float kControlMargin = 0.4f;
// The share of the caption's height one character takes on average in the game's font.
constexpr float kCharWidth = 0.56f;

SpriteRenderer& sprite(GameObject& o, const char* picture, Color color, Vec2 size, int order) {
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite = picture;
    sr.color = color;
    sr.size = size;
    sr.layer = "UI";
    sr.order = order;
    return sr;
}

GameObject& child(GameObject& parent, const char* name) {
    return parent.scene().createChild(parent, name);
}

// The control's size across and up, read from its touch area.
Vec2 controlSize(const GameObject& control) {
    const auto& areas = control.triggerAreas();
    if (areas.empty()) return {kCellRing, kCellRing};
    const TriggerArea& a = *areas.front();
    if (a.shape == TriggerArea::Shape::Circle) return {2 * a.radius, 2 * a.radius};
    float w = 0, h = 0;
    for (Vec2 p : a.points) w = std::max(w, std::abs(p.x)), h = std::max(h, std::abs(p.y));
    return {2 * w, 2 * h};
}

struct Rect {
    Vec2 lo, hi;
};

bool meets(const Rect& a, const Rect& b) {
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

// The drawn plates and labels of the game band's controls below o: they grow and move with the
// UI scale, and not all of them take touches (the best score, the order shown).
void bandPlates(const GameObject& o, std::vector<Rect>& out) {
    if (!o.activeInHierarchy()) return;
    const Vec2 at = o.position().xy(), s = o.lossyScale();
    if (const auto* sr = o.get<SpriteRenderer>(); sr && sr->enabled()) {
        const Vec2 half{std::abs(sr->size.x * s.x) * 0.5f, std::abs(sr->size.y * s.y) * 0.5f};
        out.push_back({at - half, at + half});
    }
    if (const auto* t = o.get<TextLabel>(); t && !t->text.empty()) {
        const float h = t->height * std::abs(s.y);
        const float w = static_cast<float>(t->text.size()) * h * kCharWidth;
        const float left = t->align == TextLabel::Align::Left    ? at.x
                           : t->align == TextLabel::Align::Right ? at.x - w
                                                                 : at.x - w * 0.5f;
        out.push_back({{left, at.y - h * 0.5f}, {left + w, at.y + h * 0.5f}});
    }
    for (const GameObject* c : o.children()) bandPlates(*c, out);
}

// What a caption at this place would cover, worst first: the ring it belongs to, a control
// (touchable, or a drawn part of the band such as the best score), a piece on the board, a cell.
// Lower is better; counting stops once it passes `enough`.
float coverCost(const Rect& plate, const Rect& ring, const std::vector<Rect>& plates,
                PhysicsWorld& physics, float enough) {
    float cost = meets(plate, ring) ? 10000.0f : 0.0f;
    for (const Rect& r : plates)
        if (meets(plate, r)) cost += 300.0f;
    if (cost > enough) return cost;
    // Touch areas, by points spread over the plate.
    constexpr float kStep = 0.3f;
    const Vec2 size = plate.hi - plate.lo;
    const int nx = static_cast<int>(std::ceil(size.x / kStep)) + 1;
    const int ny = static_cast<int>(std::ceil(size.y / kStep)) + 1;
    const std::uint32_t controls = (1u << board::kControlsLayer) | (1u << board::kPaletteLayer);
    const std::uint32_t pieces = (1u << board::kUnitLayer) | (1u << board::kMarkerLayer);
    const std::uint32_t used = 1u << board::kUsedGridLayer;
    const std::uint32_t cells = 1u << board::kGridCellLayer;
    for (int i = 0; i < nx && cost <= enough; ++i)
        for (int j = 0; j < ny; ++j) {
            const Vec2 p{plate.lo.x + size.x * static_cast<float>(i) / static_cast<float>(nx - 1),
                         plate.lo.y + size.y * static_cast<float>(j) / static_cast<float>(ny - 1)};
            if (physics.overlapPoint(p, controls))
                cost += 100.0f;
            else if (physics.overlapPoint(p, pieces))
                cost += 40.0f;
            else if (physics.overlapPoint(p, used))
                cost += 20.0f;
            else if (physics.overlapPoint(p, cells))
                cost += 5.0f;
        }
    return cost;
}

// Where a hint's caption stood when last worked out, and for what.
class CaptionSpot : public Component {
  public:
    long long frame = -1;
    Vec2 hintAt{}, viewAt{};
    float viewHalf = 0;
    Vec2 offset{};
};

// How often a shown caption looks again for its place while nothing it knows of moved (the
// panels slide, the best score appears).
constexpr long long kCaptionRecheck = 10;

// The caption's place: next to the ring if some place there covers nothing (under and over
// it, a row or two further out, left and right; a cell's ring tries over it first, which keeps
// the palette below the board clear for the drag the caption asks for, a control's under it),
// else the nearest place in the view that covers least. Always inside the view.
void placeCaption(GameObject& hint, Vec2 ring, bool above, const Camera& view) {
    GameObject* caption = hint.findDescendant("caption");
    GameObject* plate = caption ? caption->child("plate") : nullptr;
    auto* sr = plate ? plate->get<SpriteRenderer>() : nullptr;
    if (!sr) return;
    auto* spot = caption->get<CaptionSpot>();
    if (!spot) spot = &caption->add<CaptionSpot>();
    const Vec2 at = hint.position().xy();
    const long long frame = hint.scene().world().frameCount();
    const Vec2 viewAt = view.position.xy();
    if (spot->frame >= 0 && frame - spot->frame < kCaptionRecheck && frame >= spot->frame &&
        spot->hintAt == at && spot->viewAt == viewAt && spot->viewHalf == view.halfHeight) {
        caption->setLocalPosition({spot->offset.x, spot->offset.y, 0});
        return;
    }
    // As large on screen as in the fitted view, however far a grown band has zoomed out.
    const float zoom =
        std::max(view.halfHeight / fitHalfHeight(view.screenWidth, view.screenHeight), 1.0f);
    if (caption->localScale().x != zoom) caption->setLocalScale({zoom, zoom, 1});
    const Vec2 half = sr->size * (0.5f * zoom);
    const float halfH = view.halfHeight;
    const float halfW = halfH * static_cast<float>(view.screenWidth) /
                        static_cast<float>(std::max(view.screenHeight, 1));
    auto inView = [&](float c, float centre, float room, float extent) {
        const float lo = centre - room + kViewMargin + extent;
        const float hi = centre + room - kViewMargin - extent;
        return lo <= hi ? std::clamp(c, lo, hi) : centre;
    };
    auto kept = [&](Vec2 c) {
        return Vec2{inView(c.x, viewAt.x, halfW, half.x), inView(c.y, viewAt.y, halfH, half.y)};
    };
    const float drop = ring.y * 0.5f + kCaptionGap + half.y;
    const float row = sr->size.y * zoom + kCaptionGap;
    const float aside = ring.x * 0.5f + kCaptionGap + half.x;
    const float first = above ? 1.0f : -1.0f;
    std::vector<Vec2> near = {{0, first * drop},
                              {0, -first * drop},
                              {0, first * (drop + row)},
                              {0, -first * (drop + row)},
                              {0, first * (drop + 2 * row)},
                              {0, -first * (drop + 2 * row)},
                              {-aside, 0},
                              {aside, 0}};
    std::vector<Rect> plates;
    for (const GameObject* o : hint.scene().objects())
        if (o->get<BandScaled>()) bandPlates(*o, plates);
    const Rect ringRect{at - ring * 0.5f, at + ring * 0.5f};
    PhysicsWorld& physics = hint.scene().world().physics();
    Vec2 best = kept(at + near.front());
    float bestCost = std::numeric_limits<float>::max();
    auto consider = [&](Vec2 c, float extra) {
        if (extra >= bestCost) return;
        const float cost =
            extra + coverCost({c - half, c + half}, ringRect, plates, physics, bestCost - extra);
        if (cost < bestCost) best = c, bestCost = cost;
    };
    for (const Vec2& o : near) {
        consider(kept(at + o), 0);
        if (bestCost == 0) break;
    }
    if (bestCost > 0) {
        // Farther away, a little worse for each unit away from the ring, so that a free place
        // near it wins over a free place far off, and any free place over covering a control.
        constexpr float kPerUnit = 2.0f;
        constexpr float kGrid = 0.5f;
        const int rows = static_cast<int>(2 * halfH / kGrid);
        for (int j = 0; j <= rows; ++j)
            for (float fx : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
                const Vec2 c = kept({viewAt.x + fx * halfW, viewAt.y - halfH + kGrid * j});
                consider(c, kPerUnit * distance(c, at));
            }
    }
    spot->frame = frame;
    spot->hintAt = at;
    spot->viewAt = viewAt;
    spot->viewHalf = view.halfHeight;
    spot->offset = best - at;
    caption->setLocalPosition({spot->offset.x, spot->offset.y, 0});
}

}  // namespace

GameObject& addHint(GameObject& tutorial, const std::string& name, Vec2 at,
                    const std::string& caption) {
    GameObject& hint = tutorial.scene().createChild(tutorial, name);
    hint.setLocalPosition(toVec3(at));
    GameObject& look = child(hint, "look");
    GameObject& glow = child(look, "glow");
    sprite(glow, "circle", kHintColor.withAlpha(40), {kCellRing, kCellRing}, kHintOrder);
    GameObject& ring = child(look, "ring");
    sprite(ring, "ring", kHintColor, {kCellRing, kCellRing}, kHintOrder + 1);
    if (!caption.empty()) {
        GameObject& line = child(look, "caption");
        const float width = static_cast<float>(caption.size()) * kCaptionHeight * kCharWidth + 0.5f;
        sprite(child(line, "plate"), "roundedRect", kCaptionPlate, {width, kCaptionHeight + 0.3f},
               kHintOrder + 2);
        GameObject& text = child(line, "text");
        auto& label = text.add<TextLabel>();
        label.text = caption;
        label.height = kCaptionHeight;
        label.color = kCaptionText;
        label.layer = "UI";
        label.order = kHintOrder + 3;
    }
    hint.setActive(false);
    return hint;
}

void pulseHint(GameObject& hint, long long frame, bool followsControl, const GameObject* control,
               const Camera& view) {
    GameObject* look = hint.child("look");
    if (!look) return;
    Vec2 size{kCellRing, kCellRing};
    if (control) {
        // The control as drawn, grown with the UI scale.
        const Vec2 s = control->lossyScale();
        const Vec2 face = controlSize(*control);
        size = Vec2{face.x * std::abs(s.x), face.y * std::abs(s.y)} +
               Vec2{kControlMargin, kControlMargin};
    }
    look->setActive(!followsControl || control);
    // About one breath a second at 60 frames.
    const float s = 1.0f + 0.08f * std::sin(static_cast<float>(frame) * 0.105f);
    for (const char* part : {"glow", "ring"})
        if (GameObject* p = look->child(part)) {
            p->setLocalScale({s, s, 1});
            if (auto* sr = p->get<SpriteRenderer>()) sr->size = size;
        }
    placeCaption(hint, size * 1.08f, !followsControl, view);
}

bool hintDrawn(const GameObject& hint) {
    const GameObject* look = hint.child("look");
    return hint.activeInHierarchy() && look && look->activeSelf();
}

}  // namespace hm
