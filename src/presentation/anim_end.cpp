/*
 * Carries out small effects on scene objects, started either by a named message looked up in a
 * behaviour's table or by the object being enabled. The behaviours share no state; only the line
 * follower also works on each update.
 */
#include "presentation/anim_end.hpp"

#include "platform/message_table.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* DeleteAnim::messages() const {
    // Built on the first call and shared by all instances; the string is the name a message must
    // carry.
    static const MessageTable table = MessageTable::of<DeleteAnim>({
        {"DestroyAnim", &DeleteAnim::DestroyAnim},
    });
    return &table;
}

void DeleteAnim::DestroyAnim() {
    scene().destroy(gameObject());
}

const MessageTable* DisableAnimFinish::messages() const {
    static const MessageTable table = MessageTable::of<DisableAnimFinish>({
        {"DisableGO", &DisableAnimFinish::DisableGO},
    });
    return &table;
}

void DisableAnimFinish::DisableGO() {
    gameObject().setActive(false);
}

void SpriteRNDRot::onEnable() {
    // No draw sets 0 degrees: anything but 0, 1 or 2 keeps the present rotation, including a turn
    // from an earlier enabling.
    const int draw = world().random().range(0, 4);
    if (draw == 0) gameObject().setLocalRotation(90);
    if (draw == 1) gameObject().setLocalRotation(180);
    if (draw == 2) gameObject().setLocalRotation(270);
}

void OnSwitch::onEnable() {
    if (GameObject* c = scene().get(SwitchAnimCircle)) c->setActive(true);
}

void OnEnableColliderON::onEnable() {
    const auto& areas = gameObject().triggerAreas();
    for (std::size_t i = 0; i < areas.size() && i < 2; ++i) areas[i]->setEnabled(true);
}

void LinRend::follow() {
    auto* line = gameObject().get<LineRenderer>();
    GameObject* a = scene().get(marker2);
    GameObject* b = scene().get(marker1);
    // With a marker or the line missing, the line keeps its last points.
    if (!line || !a || !b) return;
    // The line is drawn in its own object's frame.
    const Vec3 origin = gameObject().position();
    line->setPosition(0, a->position() - origin);
    line->setPosition(1, b->position() - origin);
}

}  // namespace hm
