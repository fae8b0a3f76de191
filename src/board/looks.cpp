/*
 * Small helpers through which pieces switch highlights, visibility and sounds; a reference to a
 * missing object is ignored.
 */
#include "board/looks.hpp"

#include "board/board_names.hpp"
#include "platform/animator.hpp"
#include "platform/world.hpp"

namespace hm {

void setStartAnim(World& world, ObjectRef highlight, bool on) {
    if (GameObject* o = world.scene().get(highlight))
        if (auto* a = o->getInChildren<Animator>()) {
            static const std::string startAnim = "StartAnim";
            a->setBool(startAnim, on);
        }
}

void setShown(World& world, ObjectRef obj, bool shown) {
    if (GameObject* o = world.scene().get(obj)) o->setActive(shown);
}

// The request text itself becomes the message name, so the sound manager must handle a message of
// exactly that name.
void requestSound(World& world, const char* request) {
    static const NameId manager = internName(board::kTagSoundManager);
    world.scene().sendToTag(manager, internName(request));
}

}  // namespace hm
