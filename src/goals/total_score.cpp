/*
 * Writes the number of units on the board into a label and drives its animation through the "Anim"
 * value: 1 when the label is enabled, 0 on "StopAnim".
 */
#include "goals/total_score.hpp"

#include <string>

#include "board/board_names.hpp"
#include "platform/animator.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void TotalScore::awake() {
    if (GameObject* o = scene().get(modulesTotal)) text1 = o->get<TextLabel>();
    animator = gameObject().get<Animator>();
    StopAnim();
}

void TotalScore::onEnable() {
    if (animator) animator->setInt("Anim", 1);
}

const MessageTable* TotalScore::messages() const {
    static const MessageTable table = MessageTable::of<TotalScore>({
        {"Calculate", &TotalScore::Calculate},
        {"StopAnim", &TotalScore::StopAnim},
    });
    return &table;
}

void TotalScore::Calculate() {
    const std::size_t n = scene().countWithTag(board::kTagUnit);
    // An empty board leaves the earlier text in place instead of writing 0.
    if (n != 0 && text1) text1->text = std::to_string(n);
}

void TotalScore::StopAnim() {
    if (animator) animator->setInt("Anim", 0);
}

}  // namespace hm
