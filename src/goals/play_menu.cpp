#include "goals/play_menu.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "platform/world.hpp"

namespace hm {

void PlayMenu::Init() {
    for (ObjectRef b : {Bar1, Bar2, Bar3}) setShown(world(), b, false);
    collectors.clear();
    for (auto* c : scene().findAllWithTag(board::kTagCollector)) collectors.push_back(c->ref());
    const std::size_t n = collectors.size();
    if (n == 1) setShown(world(), Bar1, true);
    if (n == 2) setShown(world(), Bar2, true);
    if (n == 3) setShown(world(), Bar3, true);
}

}  // namespace hm
