#include "presentation/look.hpp"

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

}  // namespace hm
