/*
 * Darkens the view, has the main camera move once the black is full, then clears the black and
 * switches its own object off. onEnable starts a run and turns input off, update carries the level
 * c up to 1 and back to 0 with paint drawing it, and onDisable turns input on again and messages
 * the tutorial.
 */
#include "presentation/fade_in_out.hpp"

#include <algorithm>

#include "board/board_names.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void FadeInOut::awake() {
    sr = gameObject().get<SpriteRenderer>();
}

void FadeInOut::setInput(bool on) {
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    if (!cam) return;
    if (auto* d = cam->get<Drag>()) d->setEnabled(on);
    if (auto* d = cam->get<Drop>()) d->setEnabled(on);
    if (auto* b = cam->get<Buttons>()) b->setEnabled(on);
}

void FadeInOut::paint() {
    // The fader covers the view wherever the camera stands.
    const Vec3 at = world().camera().position;
    gameObject().setPosition({at.x, at.y, 0});
    if (SpriteRenderer* s = sr.get()) {
        s->color = Color{0, 0, 0, 255};
        s->opacity = std::clamp(c, 0.0f, 1.0f);
    }
}

void FadeInOut::onEnable() {
    FadeIn = true;
    if (SpriteRenderer* s = sr.get()) s->opacity = 0;
    paint();
    if (SpriteRenderer* s = sr.get()) s->opacity = 0;
    setInput(false);
}

void FadeInOut::update() {
    const float dt = world().time().deltaTime();
    if (FadeIn) {
        c += dt;
        paint();
        if (c < 1) return;
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "MoveToPos", std::string("Go"));
        FadeIn = false;
        // Drops the overshoot before the way down, which begins in this same frame: with steps of
        // 0.1, a c of 1.05 becomes 1, then 0.9.
        c = 1;
    }
    c -= dt;
    paint();
    if (c <= 0) {
        // The next run counts up from this 0, as onEnable leaves c alone.
        c = 0;
        gameObject().setActive(false);
    }
}

void FadeInOut::onDisable() {
    setInput(true);
    if (GameObject* tutorial = scene().findWithTag("Tutorial"))
        scene().send(*tutorial, "StartTutorial");
}

}  // namespace hm
