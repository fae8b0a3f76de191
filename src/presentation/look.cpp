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
    const float wanted = static_cast<float>(uiScale(world())) / 100.0f;
    const Camera& camera = world().camera();
    if (mayMove && !centredOnView) {
        if (!homeKnown_) home_ = o.position(), homeKnown_ = true;
        // As large as the view holds anywhere in it, then moved in as far as that takes.
        const float s = fittedUiScale(wanted, viewCentre, viewCentre, halfExtent, camera);
        if (o.localScale().x != s) o.setLocalScale({s, s, 1});
        const Vec2 at = keptInView(home_.xy(), viewCentre, halfExtent * s, camera);
        if (o.position().xy() != at) o.setPosition({at.x, at.y, home_.z});
        return;
    }
    const Vec2 at = o.position().xy();
    const float s = fittedUiScale(wanted, at, centredOnView ? at : viewCentre, halfExtent, camera);
    if (o.localScale().x != s) o.setLocalScale({s, s, 1});
}

int uiScale(World& world) {
    return world.state<LookState>().uiScale;
}

void setUiScale(World& world, int percent) {
    world.state<LookState>().uiScale = validUiScale(percent);
    for (GameObject* obj : world.scene().objects())
        for (UiScaled* part : obj->getAll<UiScaled>())
            if (obj->activeInHierarchy()) part->apply();
}

}  // namespace hm
