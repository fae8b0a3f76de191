/*
 * Turns pointer input into selecting, moving and removing modules on the board. A press notes the
 * module and its place, and update then measures how far the pointer travels: past the threshold
 * startDrag frees the cell and lifts the module, otherwise the release goes to tapSelect. A lifted
 * module follows the pointer until release either settles it in a free cell or destroys it and
 * renumbers the rest. The flags getDistance (pressed, not yet lifted) and drag (lifted) carry the
 * state between frames, and other objects are told of changes by named messages.
 */
#include "editing/drag.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "editing/board_edit.hpp"
#include "modules/flag.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
// A lift needs more than this distance and a tap needs less, so a pointer that moved exactly this
// far does neither.
constexpr float kDragThreshold = 0.2f;
}  // namespace

// Senders reach these two methods by string, as Drop::release does with "AutoSelect", so a renamed
// row must be renamed at the senders too.
const MessageTable* Drag::messages() const {
    static const MessageTable table = MessageTable::of<Drag>({
        {"AutoSelect", &Drag::AutoSelect},
        {"ResetAllCounters", &Drag::ResetAllCounters},
    });
    return &table;
}

void Drag::start() {
    if (GameObject* m = scene().get(UnitMenu)) anim = m->get<Animator>();
}

GameObject* Drag::pressed() const {
    TriggerArea* a = tap1.get();
    return a ? &a->gameObject() : nullptr;
}

int Drag::quietFrames(float, int) const {
    return world().input().pointerIdle() && !getDistance && !drag ? kAlwaysQuiet : 0;
}

void Drag::update() {
    Input& in = world().input();
    if (in.pointerWentDown) {
        pos = pointerWorld(world());
        TriggerArea* hit =
            world().physics().overlapPoint(pos, static_cast<std::uint32_t>(unitLayer));
        // Stored even when null, so a press on empty board forgets the module of the previous
        // press.
        tap1 = hit;
        if (hit && !hit->gameObject().hasTag(board::kTagUnitB)) {
            getDistance = true;
            unitPos = hit->gameObject().position().xy();
            // The grip offset keeps the module from jumping to the pointer. With the module at (2,
            // 3) and a press at (2.1, 3), the offset is (0.1, 0); a pointer at (4, 3) then puts
            // the module at (3.9, 3).
            deltaPos = pos - unitPos;
        }
    }
    if (getDistance) mouseDist = distance(pos, pointerWorld(world()));
    if (mouseDist > kDragThreshold && getDistance) {
        getDistance = false;
        if (GameObject* m = pressed()) startDrag(*m);
    }
    GameObject* module = drag ? pressed() : nullptr;
    if (drag && !module) drag = false;  // the module left the scene while it was held
    if (module) {
        pos = pointerWorld(world());
        module->setPosition(toVec3(pos - deltaPos));
    }
    if (in.pointerWentUp && !drag) {
        // Must run before mouseDist is cleared, since tapSelect uses it to tell a tap from a
        // longer movement.
        tapSelect();
        getDistance = false;
        drag = false;
        mouseDist = 0;
    } else if (in.pointerWentUp && module) {
        release(*module);
    }
}

void Drag::startDrag(GameObject& module) {
    drag = true;
    // The module has not moved yet, so unitPos still lies over its cell. Freeing that cell now
    // lets the module be dropped back where it came from.
    if (TriggerArea* cell =
            world().physics().overlapPoint(unitPos, static_cast<std::uint32_t>(usedGrid))) {
        GameObject& c = cell->gameObject();
        c.setTag(board::kTagGridCell);
        c.setLayer(board::kGridCellLayer);
    }
    auto* flag = module.get<Flag>();
    if (!module.hasTag(board::kTagCombiner)) {
        // Keeps the lifted module's number, which ResetAllCounters needs if the module is then
        // dropped off the board.
        unitCounter = flag ? flag->counter : 0;
        scene().send(module, "HideOrder");
    }
    // Read before "Deselect" is sent, so that release knows whether the module was selected when
    // it was lifted.
    selected = flag && flag->selected;
    scene().send(module, "Deselect");
    setTriggerAreas(module, false);
    moveDrawLayer(module, "ModuleLayer", "TopLayer");
    tap2.reset();
    requestSound(world(), "DragPlay");
}

void Drag::tapSelect() {
    TriggerArea* released = world().physics().overlapPoint(pointerWorld(world()),
                                                           static_cast<std::uint32_t>(unitLayer));
    tap2 = released;
    GameObject* module = pressed();
    // The pointer must come up over the same trigger area it went down on.
    if (!(mouseDist < kDragThreshold) || !module || !released || released != tap1.get()) return;
    if (module->hasTag(board::kTagUnitB)) return;
    selectOnly(*module, true);
}

void Drag::selectOnly(GameObject& module, bool withSound) {
    // Everything is deselected before the "Select" below, because this module may carry one of
    // these tags itself.
    scene().sendToTag(board::kTagUnit, "Deselect");
    scene().sendToTag(board::kTagCombiner, "Deselect");
    if (withSound) requestSound(world(), "SelectPlay");
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "SelectedUnit", module.ref());
    if (anim) anim->setBool("UnitMenuActive", true);
    scene().send(module, "Select");
}

void Drag::release(GameObject& module) {
    getDistance = false;
    drag = false;
    mouseDist = 0;
    const Vec2 centre = module.position().xy();
    std::vector<TriggerArea*> found = freeCellsNear(world(), centre);
    list.assign(found.begin(), found.end());
    TriggerArea* cell = found.empty() ? nullptr : chooseCell(found, centre);
    if (cell) {
        tempUnit = cell;
        tempPos = cell->gameObject().position().xy();
        moveDrawLayer(module, "TopLayer", "ModuleLayer");
        module.setPosition(toVec3(tempPos));
        requestSound(world(), "DropPlay");
        if (module.name() != "Combiner") AutoSelect(module.ref());
        if (!module.hasTag(board::kTagCombiner)) scene().send(module, "SetOrder");
        scene().send(module, "GetCurrent");
        setTriggerAreas(module, true);
        GameObject& taken = cell->gameObject();
        taken.setTag(board::kTagUsedGridCell);
        taken.setLayer(board::kUsedGridLayer);
        return;
    }
    // Off the board: the module leaves, and the numbers behind it close the gap.
    if (selected)
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "ActivatePlayMenu");
    if (!module.hasTag(board::kTagCombiner)) {
        // Retagged first so that ResetAllCounters, which looks modules up by the unit tag, passes
        // over the one that is leaving.
        module.setTag(board::kTagTrash);
        ResetAllCounters();
    }
    requestSound(world(), "DeletePlay");
    scene().destroy(module);
}

void Drag::onDisable() {
    // Read before drag is cleared; with no module in the hand only the flags are reset.
    GameObject* module = drag ? pressed() : nullptr;
    getDistance = false;
    drag = false;
    mouseDist = 0;
    if (!module) return;
    moveDrawLayer(*module, "TopLayer", "ModuleLayer");
    module->setPosition(toVec3(unitPos));
    setTriggerAreas(*module, true);
    // Looks on the free-cell mask, because startDrag moved the cell there when the module was
    // lifted.
    if (TriggerArea* cell =
            world().physics().overlapPoint(unitPos, static_cast<std::uint32_t>(grid))) {
        GameObject& c = cell->gameObject();
        c.setTag(board::kTagUsedGridCell);
        c.setLayer(board::kUsedGridLayer);
    }
    if (!module->hasTag(board::kTagCombiner)) scene().send(*module, "SetOrder");
    scene().send(*module, "GetCurrent");
}

void Drag::AutoSelect(ObjectRef module) {
    if (GameObject* m = scene().get(module)) selectOnly(*m, false);
}

void Drag::ResetAllCounters() {
    for (GameObject* u : scene().findAllWithTag(board::kTagUnit)) {
        auto* flag = u->get<Flag>();
        // Numbers above the removed one drop by one. With 1, 2, 3, 4 on the board and 2 removed,
        // unitCounter is 2, so 3 becomes 2, 4 becomes 3 and 1 stays.
        if (flag && flag->counter > unitCounter) scene().send(*u, "SetCounter", flag->counter - 1);
        scene().send(*u, "GetCurrent");
    }
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "UpdateCounter");
    if (GameObject* units = scene().findWithTag(board::kTagLevelUnits))
        scene().send(*units, "Check");
}

}  // namespace hm
