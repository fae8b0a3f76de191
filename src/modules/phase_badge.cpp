/*
 * Keeps a text label at a fixed offset from its module and relabels, shows or hides it on each PM
 * message.
 */
#include "modules/phase_badge.hpp"

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void PhaseBadge::awake() {
    if (GameObject* l = scene().get(label)) text_ = l->get<TextLabel>();
    // The badge needs placing again only when the module moves or turns.
    wakeOnChanges();
}

const MessageTable* PhaseBadge::messages() const {
    static const MessageTable table = MessageTable::of<PhaseBadge>({
        {"PM", &PhaseBadge::PM},
    });
    return &table;
}

void PhaseBadge::update() {
    if (GameObject* l = scene().get(label))
        l->setPosition(gameObject().position() + toVec3(offset));
    // One placing per wake is enough, so the update puts itself back to sleep.
    sleepUpdates();
}

void PhaseBadge::PM(int mode) {
    if (text_) text_->text = mode == 2 ? "I" : mode == 3 ? "II" : "";
    if (GameObject* l = scene().get(label)) l->setActive(mode == 2 || mode == 3);
    // Places the label at once, as updates may be asleep when the message arrives.
    update();
}

}  // namespace hm
