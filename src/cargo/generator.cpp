/*
 * Puts cargo blocks of a set pattern on the generator's cell. Parametrs keeps the pattern twice,
 * as the m flags and as tempStorage2, and Generate hands the second copy to the new block.
 * Parametrs has to come before Init, because Init also generates and tempStorage2 is all false
 * until then.
 */
#include "cargo/generator.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* Generator::messages() const {
    static const MessageTable table = MessageTable::of<Generator>({
        {"Parametrs", &Generator::Parametrs},
        {"Generate", &Generator::Generate},
        {"Init", &Generator::Init},
        {"BlockAnimOn", &Generator::BlockAnimOn},
    });
    return &table;
}

void Generator::Parametrs(const SidePattern& pattern) {
    bool* sides[6] = {&m1, &m2, &m3, &m4, &m5, &m6};
    for (std::size_t k = 0; k < 6; ++k) {
        *sides[k] = pattern[k];
        if (pattern[k]) setShown(world(), indicator[k], true);
    }
    tempStorage2 = pattern;
    Generate();
}

void Generator::Generate() {
    const Vec3 at = gameObject().position();
    // An occupied cell ends the call, so Generate can be reached repeatedly, from Parametrs, from
    // Init and by message, and still leave a waiting block alone.
    if (objectAt(world(), at.xy(), unitLayer, &markerPoint) || !UnitBPref) return;
    GameObject& block = scene().instantiate(*UnitBPref, at, 0);
    go = block.ref();
    scene().send(block, "Parametrs", tempStorage2);
}

void Generator::Init() {
    setShown(world(), blockAnim, false);
    markCellUsed(world(), gameObject().position().xy(), grid);
    Generate();
}

void Generator::BlockAnimOn() {
    setShown(world(), blockAnim, true);
}

void Generator::onTriggerEnter(GameObject& other) {
    if (!other.hasTag(board::kTagUnit)) return;
    reportContact(world(), gameObject(), other, blockAnim, "collision");
}

}  // namespace hm
