/*
 * Keeps a cargo block's six sides in three places that must agree: the m flags, the indicators and
 * the markers. Parametrs sets them from a pattern, while Combine works out the merged pattern on
 * the indicators and then copies it back into the flags. Contacts are reported only while the
 * block carries the UnitB tag.
 */
#include "cargo/unit_b.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* UnitB::messages() const {
    static const MessageTable table = MessageTable::of<UnitB>({
        {"Parametrs", &UnitB::Parametrs},
        {"SetPos", &UnitB::SetPos},
        {"SetOrder", &UnitB::SetOrder},
        {"BlockAnimOn", &UnitB::BlockAnimOn},
        {"Combine", &UnitB::Combine},
    });
    return &table;
}

bool& UnitB::side(int k) {
    bool* sides[6] = {&m1, &m2, &m3, &m4, &m5, &m6};
    return *sides[k];
}

void UnitB::showSide(int k, bool shown) {
    setShown(world(), indicator[static_cast<std::size_t>(k)], shown);
    setShown(world(), marker[static_cast<std::size_t>(k)], shown);
}

bool UnitB::sideShown(int k) const {
    GameObject* o = scene().get(indicator[static_cast<std::size_t>(k)]);
    // A side whose indicator object is gone counts as empty, and Combine then clears its flag.
    return o && o->activeSelf();
}

void UnitB::Parametrs(const SidePattern& tempStorage) {
    for (int k = 0; k < 6; ++k) {
        side(k) = tempStorage[static_cast<std::size_t>(k)];
        if (side(k)) showSide(k, true);
    }
}

void UnitB::SetPos() {
    snapToCell(world(), gameObject(), grid, {1, 1, 0}, &markerPoint);
}

void UnitB::BlockAnimOn() {
    setShown(world(), blockAnim, true);
}

void UnitB::Combine(ObjectRef otherBlock) {
    auto markerAreas = [&](bool on) {
        for (auto r : marker)
            if (GameObject* m = scene().get(r))
                for (auto* a : m->triggerAreas()) a->setEnabled(on);
    };
    markerAreas(false);  // only the other block's markers can answer now
    // If this block has pieces at k = 0 and 1, and the other has pieces where markers 1 and 2 lie,
    // side 0 stays, side 1 is hidden and side 2 appears. A side that neither block has is left
    // untouched.
    for (int k = 0; k < 6; ++k) {
        GameObject* m = scene().get(marker[static_cast<std::size_t>(k)]);
        const Vec2 at = m ? m->position().xy() : gameObject().position().xy();
        GameObject* hit = objectAt(world(), at, unitBlayer, &markerPoint);
        // Exclusive or: a piece that both blocks have on the same edge cancels out.
        if (hit && side(k))
            showSide(k, false);
        else if (!hit && side(k))
            showSide(k, true);
        else if (hit && !side(k))
            showSide(k, true);
    }
    for (int k = 0; k < 6; ++k) side(k) = sideShown(k);
    markerAreas(true);
    scene().destroy(otherBlock);
}

void UnitB::onTriggerEnter(GameObject& other) {
    // A block held by a combiner is tagged UnitA, so neither it nor the block brought to it
    // reports a contact when they meet.
    if (!gameObject().hasTag(board::kTagUnitB)) return;
    if (!other.hasTag(board::kTagUnit) && !other.hasTag(board::kTagUnitB)) return;
    reportContact(world(), gameObject(), other, blockAnim, "collision");
}

}  // namespace hm
