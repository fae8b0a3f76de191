/*
 * Compares the cargo block on the collector's cell with a stored pattern of six sides, then either
 * takes it off the board or fails the run. Parametrs must have stored the pattern before Collect
 * runs, and Init resets the angle and the tally. CollectorCounter, set through SetCounter, feeds
 * the label and picks the bar message sent for an accepted block.
 */
#include "cargo/collector.hpp"

#include <string>

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void CollectAnimation::DestroyAnim() {
    scene().destroy(gameObject());
}

void Collector::awake() {
    if (GameObject* d = scene().get(counterDigits)) text = d->get<TextLabel>();
}

const MessageTable* Collector::messages() const {
    static const MessageTable table = MessageTable::of<Collector>({
        {"Parametrs", &Collector::Parametrs},
        {"SetCounter", &Collector::SetCounter},
        {"Collect", &Collector::Collect},
        {"Init", &Collector::Init},
        {"BlockAnimOn", &Collector::BlockAnimOn},
    });
    return &table;
}

void Collector::start() {
    showLabel();
}

void Collector::showLabel() {
    if (text) text->text = "<color=#BBBCBEFF>C<color=#ffffff>" + std::to_string(CollectorCounter);
}

void Collector::Parametrs(const SidePattern& pattern) {
    bool* sides[6] = {&m1, &m2, &m3, &m4, &m5, &m6};
    for (std::size_t k = 0; k < 6; ++k) {
        *sides[k] = pattern[k];
        if (pattern[k]) setShown(world(), indicator[k], true);
    }
}

void Collector::SetCounter(int c) {
    CollectorCounter = c;
    showLabel();
}

void Collector::Collect() {
    const Vec2 centre = gameObject().position().xy();
    if (!objectAt(world(), centre, unitLayer, &markerPoint)) return;
    const SidePattern expected = pattern();
    for (std::size_t k = 0; k < 6; ++k) {
        const Vec2 at = gameObject().transformPoint(toVec3(marker[k])).xy();
        GameObject* piece = objectAt(world(), at, unitBlayer, &markerPoint);
        // A side fails on an extra piece as well as on a missing one: if only the first side is
        // expected, a block that also has the second is refused at k = 1. The probe goes through
        // transformPoint, so the places compared turn with the collector.
        if (static_cast<bool>(piece) != expected[k]) {
            runState(world()).error = true;
            error = true;
        }
    }
    if (error) {
        raiseError(world(), gameObject(), nullptr, "wrong pattern");
        world().time().setTimeScale(1);
        requestSound(world(), "CollectorErrorPlay");
        // Cleared at once so that the next Collect starts with a fresh verdict; the error in the
        // run state is left set.
        error = false;
        BlockAnimOn();
        return;
    }
    GameObject* body = objectAt(world(), centre, unitLayer, &markerPoint);
    if (!body) return;
    if (CollectAnim)
        scene().instantiate(*CollectAnim, gameObject().position(), static_cast<float>(rot));
    requestSound(world(), "CollectPlay");
    scene().destroy(*body);
    ++accepted;
    if (CollectorCounter >= 1 && CollectorCounter <= 3)
        scene().sendToTag(board::kTagBar, "Collect" + std::to_string(CollectorCounter));
    // Turns the next flash by a further 120 degrees: 0, -120, -240 and so on until Init.
    rot -= 120;
}

void Collector::Init() {
    rot = 0;
    accepted = 0;
    setShown(world(), blockAnim, false);
    markCellUsed(world(), gameObject().position().xy(), grid);
}

void Collector::BlockAnimOn() {
    setShown(world(), blockAnim, true);
}

void Collector::onTriggerEnter(GameObject& other) {
    if (!other.hasTag(board::kTagUnit)) return;
    reportContact(world(), gameObject(), other, blockAnim, "collision");
}

}  // namespace hm
