/*
 * Counts the blocks collected for each bar and declares the level complete when every bar present
 * has six. A "Collect" message raises its counter and picture through `collect`, which calls
 * `Check` once the bar is full. `Check` compares as many counters as `countBars` found bars, then
 * marks the shared run state complete and brings in the results. With a count of 0 it does
 * nothing, so the bars must be counted first.
 */
#include "goals/bar.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "platform/animator.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* Bar::messages() const {
    static const MessageTable table = MessageTable::of<Bar>({
        {"Collect1", &Bar::Collect1},
        {"Collect2", &Bar::Collect2},
        {"Collect3", &Bar::Collect3},
        {"Check", &Bar::Check},
        {"Reset", &Bar::Reset},
        {"FinishLevel", &Bar::FinishLevel},
    });
    return &table;
}

// The count decides which counters `Check` reads, so bars must be set from `Bar1` on: a count of 2
// means `counter1` and `counter2`.
void Bar::countBars() {
    collectorCounter = 0;
    ComponentRef<SpriteRenderer>* renderers[3] = {&sr1, &sr2, &sr3};
    const ObjectRef bars[3] = {Bar1, Bar2, Bar3};
    for (int i = 0; i < 3; ++i) {
        if (GameObject* bar = scene().get(bars[i])) {
            *renderers[i] = bar->get<SpriteRenderer>();
            ++collectorCounter;
        }
    }
}

void Bar::start() {
    if (GameObject* m = scene().get(UnitMenu)) anim1 = m->get<Animator>();
    if (GameObject* m = scene().get(PlayMenu)) anim2 = m->get<Animator>();
    counter1 = counter2 = counter3 = 0;
    countBars();
}

void Bar::collect(int& counter, SpriteRenderer* sr) {
    // The counter stays within 0 to 6 and so within `b`. At 5, one more block makes it 6, shows
    // `b[6]` and checks; later blocks only check again.
    if (counter <= 5) {
        ++counter;
        if (sr) sr->sprite = b[static_cast<std::size_t>(counter)];
        if (counter == 6) Check();
    } else {
        Check();
    }
}

void Bar::Check() {
    bool complete = false;
    switch (collectorCounter) {
        case 1:
            complete = counter1 == 6;
            break;
        case 2:
            complete = counter1 == 6 && counter2 == 6;
            break;
        case 3:
            complete = counter1 == 6 && counter2 == 6 && counter3 == 6;
            break;
        default:
            break;
    }
    if (!complete) return;
    runState(world()).complete = true;
    if (anim1) anim1->setBool("UnitMenuActive", false);
    if (anim2) anim2->setInt("PlayMenu", 1);
    setShown(world(), Icons, false);
    world().time().setTimeScale(1);
    if (GameObject* menu = scene().findWithTag(board::kTagPlayMenu))
        scene().send(*menu, "ActivateLevelUnitsAnim");
}

void Bar::Reset() {
    for (SpriteRenderer* sr : {sr1.get(), sr2.get(), sr3.get()})
        if (sr) sr->sprite = b[0];
    counter1 = counter2 = counter3 = 0;
}

void Bar::FinishLevel() {
    countBars();
    counter1 = counter2 = counter3 = 6;
    Check();
}

}  // namespace hm
