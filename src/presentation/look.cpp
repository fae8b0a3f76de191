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

float fittedUiScale(float wanted, Vec2 centre, Vec2 viewCentre, Vec2 halfExtent,
                    const Camera& camera) {
    // A little room at the screen's edge, so that a control is never cut by it.
    constexpr float kMargin = 0.97f;
    const float viewHalfH = camera.halfHeight * kMargin;
    const float viewHalfW = camera.halfHeight * kMargin * static_cast<float>(camera.screenWidth) /
                            static_cast<float>(std::max(camera.screenHeight, 1));
    float fit = wanted;
    if (halfExtent.x > 0)
        fit = std::min(fit, (viewHalfW - std::fabs(centre.x - viewCentre.x)) / halfExtent.x);
    if (halfExtent.y > 0)
        fit = std::min(fit, (viewHalfH - std::fabs(centre.y - viewCentre.y)) / halfExtent.y);
    // Never down to nothing: a view too small for the window still shows it at a tenth.
    return std::max(fit, 0.1f);
}

void UiScaled::apply() {
    const Vec2 at = gameObject().position().xy();
    const float wanted = static_cast<float>(uiScale(world())) / 100.0f;
    const float s =
        fittedUiScale(wanted, at, centredOnView ? at : viewCentre, halfExtent, world().camera());
    if (gameObject().localScale().x != s) gameObject().setLocalScale({s, s, 1});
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
