/*
 * Shows either the icon or the empty slot for each of six kinds, never both, by the flags that
 * `takeOffer` copied. Those flags start out false, so `Init` without an offer gives empty slots
 * only.
 */
#include "goals/icons.hpp"

#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* Icons::messages() const {
    static const MessageTable table = MessageTable::of<Icons>({{"Init", &Icons::Init}});
    return &table;
}

void Icons::Init() {
    const struct {
        ObjectRef icon, empty;
        bool allowed;
    } kinds[] = {{Pusher, empty1, pus},  {Mover, empty2, mov},  {Switcher, empty3, sw},
                 {Rotator, empty4, rot}, {Spinner, empty5, sp}, {Combiner, empty6, com}};
    for (const auto& k : kinds) {
        setShown(world(), k.icon, k.allowed);
        setShown(world(), k.empty, !k.allowed);
    }
}

}  // namespace hm
