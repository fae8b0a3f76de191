#include "cargo/combiner.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

// Only cargo is captured or merged. A module never stands still on a combiner's cell during a
// run (the guard fails the run as it comes in), but if one were found there, taking it for cargo
// would retag it or merge it away and lose it from the board.
bool isCargo(const GameObject& o) {
    return o.hasTag(board::kTagUnitB) || o.hasTag(board::kTagUnitA);
}

void setAreas(GameObject& o, bool on) {
    for (auto* a : o.triggerAreas()) a->setEnabled(on);
}

}  // namespace

void Combiner::awake() {
    if (GameObject* s = scene().get(selection)) anim = s->getInChildren<Animator>();
}

const MessageTable* Combiner::messages() const {
    static const MessageTable table = MessageTable::of<Combiner>({
        {"Check", &Combiner::Check},
        {"Init", &Combiner::Init},
        {"Select", &Combiner::Select},
        {"Deselect", &Combiner::Deselect},
        {"GetCurrent", &Combiner::GetCurrent},
        {"SetCurrent", &Combiner::SetCurrent},
    });
    return &table;
}

void Combiner::start() {
    col = gameObject().get<TriggerArea>();
}

TriggerArea* Combiner::ownArea() {
    // A run may start in the frame the combiner was put down, before its first frame.
    if (!col) col = gameObject().get<TriggerArea>();
    return col;
}

GameObject* Combiner::bodyAtCentre() {
    return objectAt(world(), gameObject().position().xy(), unitLayer, &markerPoint);
}

void Combiner::capture(GameObject& block) {
    block.setTag(board::kTagUnitA);
    tempUnitA = block.ref();
    unitAtempPos = block.position().xy();
    usedCombiner = true;
    setShown(world(), holdMark, true);
}

void Combiner::release() {
    tempUnitA = {};
    usedCombiner = false;
    setShown(world(), holdMark, false);
}

void Combiner::Check() {
    // Switched off so that the queries below see only what stands on the cell.
    if (TriggerArea* a = ownArea()) a->setEnabled(false);
    if (!usedCombiner) {
        GameObject* body = bodyAtCentre();
        if (body && isCargo(*body)) capture(*body);
        return;
    }
    GameObject* held = scene().get(tempUnitA);
    // Blocks end every move snapped to a cell's centre, so a held block that has not been moved
    // is exactly where it was captured; one carried away and back is not held any more.
    if (held && held->hasTag(board::kTagUnitA) && held->position().xy() == unitAtempPos) {
        setAreas(*held, false);
        GameObject* other = bodyAtCentre();
        if (other && isCargo(*other)) {
            scene().send(*held, "Combine", other->ref());
            requestSound(world(), "CombinePlay");
        }
        setAreas(*held, true);
        return;
    }
    release();
    GameObject* body = bodyAtCentre();
    if (body && body->hasTag(board::kTagUnitB)) capture(*body);
}

void Combiner::Init() {
    release();
}

void Combiner::Select() {
    selected = true;
    if (anim) anim->setBool("StartAnim", true);
    scene().send(gameObject(), "SelectFlag");
}

void Combiner::Deselect() {
    if (selected) {
        if (anim) anim->setBool("StartAnim", false);
        selected = false;
    }
    scene().send(gameObject(), "DeselectFlag");
}

void Combiner::GetCurrent() {
    if (GameObject* cell = cellUnder(world(), gameObject().position().xy(), grid, &markerPoint))
        currentPos = cell->position().xy();
}

void Combiner::SetCurrent() {
    Deselect();
    gameObject().setPosition({currentPos.x, currentPos.y, 0});
}

}  // namespace hm
