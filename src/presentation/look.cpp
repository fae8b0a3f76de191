#include "presentation/look.hpp"

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

void LookPart::apply(bool colourBlindLook) {
    auto* sprite = gameObject().get<SpriteRenderer>();
    if (!sprite) return;
    if (show == Show::ColourBlindOnly) {
        sprite->color = colourBlind;
        sprite->setEnabled(colourBlindLook);
        return;
    }
    sprite->color = colourBlindLook ? colourBlind : standard;
}

bool colourBlindLook(World& world) {
    return world.state<LookState>().colourBlind;
}

void setColourBlindLook(World& world, bool on) {
    world.state<LookState>().colourBlind = on;
    for (GameObject* obj : world.scene().objects())
        for (LookPart* part : obj->getAll<LookPart>()) part->apply(on);
}

int validUiScale(long long percent) {
    const long long clamped = std::clamp<long long>(percent, kUiScaleMin, kUiScaleMax);
    const long long steps = (clamped - kUiScaleMin + kUiScaleStep / 2) / kUiScaleStep;
    return static_cast<int>(kUiScaleMin + steps * kUiScaleStep);
}

namespace {

// Half the view's width and height, less a little room at the screen's edge, so that a control
// is never cut by it.
Vec2 viewHalf(const Camera& camera) {
    constexpr float kMargin = 0.97f;
    return {camera.halfHeight * kMargin * static_cast<float>(camera.screenWidth) /
                static_cast<float>(std::max(camera.screenHeight, 1)),
            camera.halfHeight * kMargin};
}

}  // namespace

Vec2 keptInView(Vec2 home, Vec2 viewCentre, Vec2 halfExtent, const Camera& camera) {
    const Vec2 half = viewHalf(camera);
    auto axis = [](float at, float centre, float room, float extent) {
        const float slack = std::max(room - extent, 0.0f);
        return std::clamp(at, centre - slack, centre + slack);
    };
    return {axis(home.x, viewCentre.x, half.x, halfExtent.x),
            axis(home.y, viewCentre.y, half.y, halfExtent.y)};
}

float fittedUiScale(float wanted, Vec2 centre, Vec2 viewCentre, Vec2 halfExtent,
                    const Camera& camera) {
    const float viewHalfW = viewHalf(camera).x, viewHalfH = viewHalf(camera).y;
    float fit = wanted;
    if (halfExtent.x > 0)
        fit = std::min(fit, (viewHalfW - std::fabs(centre.x - viewCentre.x)) / halfExtent.x);
    if (halfExtent.y > 0)
        fit = std::min(fit, (viewHalfH - std::fabs(centre.y - viewCentre.y)) / halfExtent.y);
    // Never down to nothing: a view too small for the window still shows it at a tenth.
    return std::max(fit, 0.1f);
}

void UiScaled::apply() {
    GameObject& o = gameObject();
    World& w = world();
    const int percent = uiScale(w);
    const Camera& camera = w.camera();
    // Every frame in every run: most frames change nothing this reads, and then it would only
    // write the scale and place it left last time.
    const Seen now{percent,      camera.halfHeight, camera.screenWidth, camera.screenHeight,
                   halfExtent,   viewCentre,        centredOnView,      mayMove,
                   o.position(), o.localScale()};
    if (seenValid_ && now == seen_) return;
    const float wanted = static_cast<float>(percent) / 100.0f;
    if (mayMove && !centredOnView) {
        if (!homeKnown_) home_ = o.position(), homeKnown_ = true;
        // As large as the view holds anywhere in it, then moved in as far as that takes.
        const float s = fittedUiScale(wanted, viewCentre, viewCentre, halfExtent, camera);
        if (o.localScale().x != s) o.setLocalScale({s, s, 1});
        const Vec2 at = keptInView(home_.xy(), viewCentre, halfExtent * s, camera);
        if (o.position().xy() != at) o.setPosition({at.x, at.y, home_.z});
    } else {
        const Vec2 at = o.position().xy();
        const float s =
            fittedUiScale(wanted, at, centredOnView ? at : viewCentre, halfExtent, camera);
        if (o.localScale().x != s) o.setLocalScale({s, s, 1});
    }
    seen_ = now;
    seen_.position = o.position();
    seen_.scale = o.localScale();
    seenValid_ = true;
}

namespace {

Area placed(const Area& a, const BandPlacement& p) {
    return {p.offset + a.min * p.scale, p.offset + a.max * p.scale};
}

bool overlaps(const Area& a, const Area& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool within(const Area& a, const Area& box) {
    return a.min.x >= box.min.x && a.max.x <= box.max.x && a.min.y >= box.min.y &&
           a.max.y <= box.max.y;
}

}  // namespace

BandPlacement placeBandGroup(const BandGroup& g, float wanted, const Camera& camera) {
    auto inPlace = [&](float s) { return BandPlacement{s, g.pivot * (1.0f - s)}; };
    if (wanted <= 1.0f) return inPlace(wanted);
    const Vec2 half = viewHalf(camera);
    const Area view{g.viewCentre - half, g.viewCentre + half};
    constexpr float kGap = 0.25f;
    const bool beside = g.besideWidth > 0 && g.boardLeft - kGap - view.min.x >= g.besideWidth;
    const Area& keepClear = beside ? g.keepClearBeside : g.keepClear;
    // In place: the largest scale (found by halving, growth being steady) that still holds.
    auto holds = [&](float s) {
        const Area a = placed(g.extent, inPlace(s));
        return within(a, view) && !overlaps(a, keepClear);
    };
    float lo = 1.0f, hi = wanted;
    if (holds(hi)) {
        lo = hi;
    } else {
        for (int i = 0; i < 24; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (holds(mid) ? lo : hi) = mid;
        }
    }
    BandPlacement best = inPlace(lo);
    if (g.side == 0) return best;
    // Beside the board, when the view has room there: a gap from the free area's edge.
    const Area box = g.side < 0
                         ? Area{{view.min.x, g.sideBottom}, {g.keepClear.min.x - kGap, g.sideTop}}
                         : Area{{g.keepClear.max.x + kGap, g.sideBottom}, {view.max.x, g.sideTop}};
    const Vec2 size = g.extent.max - g.extent.min;
    const Vec2 room = box.max - box.min;
    if (room.x <= 0 || room.y <= 0 || size.x <= 0 || size.y <= 0) return best;
    const float s = std::min({wanted, room.x / size.x, room.y / size.y});
    if (s <= best.scale) return best;
    // Against the board's edge, in the middle of its box's height.
    const float x = g.side < 0 ? box.max.x - g.extent.max.x * s : box.min.x - g.extent.min.x * s;
    const float y = (box.min.y + box.max.y) * 0.5f - (g.extent.min.y + g.extent.max.y) * 0.5f * s;
    return {s, {x, y}};
}

void BandScaled::apply() {
    GameObject& o = gameObject();
    if (!homeKnown_) {
        home_ = o.localPosition();
        homeScale_ = o.localScale().xy();
        homeKnown_ = true;
    }
    World& w = world();
    const int percent = uiScale(w);
    const Camera& camera = w.camera();
    const float parentY = slideOut != 0 && o.parent() ? o.parent()->localPosition().y : 0.0f;
    // As UiScaled: unchanged inputs would give the place and scale already written.
    const Seen now{percent,  camera.halfHeight, camera.screenWidth, camera.screenHeight,
                   slideOut, parentY,           o.localPosition(),  o.localScale(),
                   group};
    if (seenValid_ && now == seen_) return;
    const BandPlacement p = placeBandGroup(group, static_cast<float>(percent) / 100.0f, camera);
    Vec2 at = p.offset + home_.xy() * p.scale;
    if (slideOut != 0 && o.parent()) {
        // Slid out, the grown group ends where it would end at 100%: wholly out of view.
        const float out = std::clamp(o.parent()->localPosition().y / slideOut, 0.0f, 1.0f);
        const float grownTop = p.offset.y + group.extent.max.y * p.scale;
        at.y += out * (group.extent.max.y - grownTop);
    }
    const Vec3 pos{at.x, at.y, home_.z};
    if (o.localPosition() != pos) o.setLocalPosition(pos);
    const Vec3 scale{homeScale_.x * p.scale, homeScale_.y * p.scale, 1};
    if (o.localScale() != scale) o.setLocalScale(scale);
    seen_ = now;
    seen_.position = o.localPosition();
    seen_.scale = o.localScale();
    seenValid_ = true;
}

int uiScale(World& world) {
    return world.state<LookState>().uiScale;
}

void setUiScale(World& world, int percent) {
    world.state<LookState>().uiScale = validUiScale(percent);
    for (GameObject* obj : world.scene().objects())
        if (obj->activeInHierarchy()) {
            for (UiScaled* part : obj->getAll<UiScaled>()) part->apply();
            for (BandScaled* part : obj->getAll<BandScaled>()) part->apply();
        }
}

}  // namespace hm
