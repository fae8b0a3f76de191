#include "board/border_creator.hpp"

#include "modules/run_state.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

void BorderCreator::start() {
    auto cellAt = [&](ObjectRef marker) {
        GameObject* m = scene().get(marker);
        if (!m) return false;
        TriggerArea* a = world().physics().overlapPoint(m->position().xy(), static_cast<std::uint32_t>(grid));
        col = a ? a->gameObject().ref() : ObjectRef{};
        return a != nullptr;
    };
    if (cellAt(marker1)) return;
    if (!cellAt(marker2)) setShown(world(), border1, true);
    else setShown(world(), border2, true);
}

}  // namespace hm
