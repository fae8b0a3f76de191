/*
 * Fills the label on its own object whenever it is enabled: 12 modules read "par 12", and no
 * level, no `LevelPar` or 0 gives empty text.
 */
#include "goals/par_label.hpp"

#include <string>

#include "board/board_names.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void ParLabel::onEnable() {
    auto* label = gameObject().get<TextLabel>();
    if (!label) return;
    GameObject* level = scene().findWithTag(board::kTagLevel);
    const LevelPar* par = level ? level->get<LevelPar>() : nullptr;
    label->text = par && par->modules > 0 ? "par " + std::to_string(par->modules) : "";
}

}  // namespace hm
