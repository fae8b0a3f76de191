#include "presentation/look_options.hpp"

#include <string>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "editing/board_edit.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"

namespace hm {

int LookOptions::quietFrames(float, int) const {
    return world().input().pointerIdle() ? kAlwaysQuiet : 0;
}

void LookOptions::update() {
    const Input& in = world().input();
    if (!in.pointerWentDown) return;
    TriggerArea* area =
        world().physics().overlapPoint(pointerWorld(world()), 1u << board::kControlsLayer);
    if (!area) return;
    // Only this window's own controls: the main menu's window and the game's may both exist.
    for (const GameObject* o = &area->gameObject(); o; o = o->parent())
        if (o == &gameObject()) return press(area->gameObject().name());
}

void LookOptions::press(const std::string& name) {
    GameObject* look = scene().find("Look");
    if (!look) return;
    if (name == kToggle) {
        scene().send(*look, "SetColourBlind", colourBlindLook(world()) ? 0 : 1);
    } else if (name == kScaleDown || name == kScaleUp) {
        // The ends of the range hold, but the press still clicks, as the volume arrows do.
        const int step = name == kScaleUp ? kUiScaleStep : -kUiScaleStep;
        scene().send(*look, "SetUiScale", uiScale(world()) + step);
    } else {
        return;
    }
    requestSound(world(), "OptionsPlay");
    refresh();
}

void LookOptions::refresh() {
    // The switch reads in the lit green of the other controls while the look is on.
    constexpr Color kOn{170, 221, 51, 255}, kOff{230, 235, 242, 255};
    if (GameObject* o = scene().get(toggleLabel))
        if (auto* t = o->get<TextLabel>()) {
            const bool on = colourBlindLook(world());
            t->text = on ? "ON" : "OFF";
            t->color = on ? kOn : kOff;
        }
    if (GameObject* o = scene().get(scaleLabel))
        if (auto* t = o->get<TextLabel>()) t->text = std::to_string(uiScale(world())) + "%";
}

}  // namespace hm
