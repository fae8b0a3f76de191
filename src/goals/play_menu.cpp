/*
 * Shows and hides the parts of the play panel on request and switches its trigger areas.
 * `ActivateLevelUnitsAnim` has to come before `StartCalc`, since showing the results panel resets
 * its count and `StartCalc` then sets the counting animation going.
 */
#include "goals/play_menu.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

void setKeysBelow(GameObject& root, bool on) {
    // Disabled areas are set as well, and the walk goes through all levels of children, so areas
    // switched off singly come back on with the rest.
    for (TriggerArea* a : root.triggerAreas()) a->setEnabled(on);
    for (GameObject* c : root.children()) setKeysBelow(*c, on);
}

const MessageTable* PlayMenu::messages() const {
    static const MessageTable table = MessageTable::of<PlayMenu>({
        {"Init", &PlayMenu::Init},
        {"ActivateLevelUnitsAnim", &PlayMenu::ActivateLevelUnitsAnim},
        {"DeactivateLevelUnitsAnim", &PlayMenu::DeactivateLevelUnitsAnim},
        {"ActivateIcons", &PlayMenu::ActivateIcons},
        {"DeactivateIcons", &PlayMenu::DeactivateIcons},
        {"StartCalc", &PlayMenu::StartCalc},
        {"PlayKeysOn", &PlayMenu::PlayKeysOn},
        {"PlayKeysOff", &PlayMenu::PlayKeysOff},
    });
    return &table;
}

// Collectors must be on the board before this runs. The three sets are alternatives: two
// collectors show `Bar2` alone, and none or more than three show no set.
void PlayMenu::Init() {
    for (ObjectRef b : {Bar1, Bar2, Bar3}) setShown(world(), b, false);
    collectors.clear();
    for (auto* c : scene().findAllWithTag(board::kTagCollector)) collectors.push_back(c->ref());
    const std::size_t n = collectors.size();
    if (n == 1) setShown(world(), Bar1, true);
    if (n == 2) setShown(world(), Bar2, true);
    if (n == 3) setShown(world(), Bar3, true);
}

void PlayMenu::ActivateLevelUnitsAnim() {
    setShown(world(), LevelUnitsAnim, true);
}
void PlayMenu::DeactivateLevelUnitsAnim() {
    setShown(world(), LevelUnitsAnim, false);
}
void PlayMenu::ActivateIcons() {
    setShown(world(), Icons, true);
}
void PlayMenu::DeactivateIcons() {
    setShown(world(), Icons, false);
}

void PlayMenu::StartCalc() {
    if (GameObject* panel = scene().get(LevelUnitsAnim)) scene().send(*panel, "StartAnim1");
}

void PlayMenu::setKeys(bool on) {
    setKeysBelow(gameObject(), on);
}

}  // namespace hm
