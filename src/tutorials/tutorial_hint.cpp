#include "tutorials/tutorial_hint.hpp"

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"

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

// Under a control's ring, or above it where under would leave the view; above a cell's ring,
// which keeps the palette below the board clear for the drag the caption asks for. Pushed
// sideways to stay in the view.
void placeCaption(GameObject& hint, Vec2 ring, bool above, const Camera& view) {
    GameObject* caption = hint.findDescendant("caption");
    GameObject* plate = caption ? caption->child("plate") : nullptr;
    auto* sr = plate ? plate->get<SpriteRenderer>() : nullptr;
    if (!sr) return;
    const Vec2 at = hint.position().xy();
    const float halfH = view.halfHeight;
    const float halfW = halfH * static_cast<float>(view.screenWidth) /
                        static_cast<float>(std::max(view.screenHeight, 1));
    const float drop = ring.y * 0.5f + kCaptionGap + sr->size.y * 0.5f;
    float y = above ? drop : -drop;
    if (!above && at.y - drop - sr->size.y * 0.5f < view.position.y - halfH + kViewMargin) y = drop;
    const float left = view.position.x - halfW + kViewMargin + sr->size.x * 0.5f;
    const float right = view.position.x + halfW - kViewMargin - sr->size.x * 0.5f;
    const float x = left <= right ? std::clamp(at.x, left, right) : view.position.x;
    caption->setLocalPosition({x - at.x, y, 0});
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
    if (control) size = controlSize(*control) + Vec2{kControlMargin, kControlMargin};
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
