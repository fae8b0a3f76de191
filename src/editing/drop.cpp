/*
 * Creates new modules from the palette icons and places them on the board. A press on an icon is
 * measured by update until it passes the threshold; startDrag then instantiates the template that
 * templateFor finds, and the piece follows the pointer. On pointer up, release puts it in a free
 * cell, marks the cell used and announces the piece by messages, or destroys it. The reference go
 * outlives the drag, so the drag flag decides whether a piece is still in the hand.
 */
#include "editing/drop.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "editing/board_edit.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
constexpr float kDragThreshold = 0.2f;
}  // namespace

// Matches the whole icon name exactly. On a miss moduleName is left untouched; on a hit the result
// points at this object's own field, so it must not outlive the Drop.
const TemplateRef* Drop::templateFor(const std::string& icon, std::string* moduleName) const {
    struct Row {
        const char* icon;
        const TemplateRef* t;
        const char* name;
    };
    // The combiner's icon name starts with a Cyrillic capital Es (U+0421), as the scene has it.
    const Row rows[] = {
        {"PushPull_icon", &PushPull, "PushPull"}, {"Mover_icon", &Mover, "Mover"},
        {"Rotator_icon", &Rotator, "Rotator"},    {"Spinner_icon", &Spinner, "Spinner"},
        {"Switcher_icon", &Switcher, "Switcher"}, {"\u0421ombiner_icon", &Combiner, "Combiner"}};
    for (const Row& r : rows) {
        if (icon != r.icon) continue;
        if (moduleName) *moduleName = r.name;
        return r.t;
    }
    return nullptr;
}

int Drop::quietFrames(float, int) const {
    return world().input().pointerIdle() && !getDistance && !drag ? kAlwaysQuiet : 0;
}

void Drop::update() {
    Input& in = world().input();
    if (in.pointerWentDown) {
        pos = pointerWorld(world());
        if (TriggerArea* hit =
                world().physics().overlapPoint(pos, static_cast<std::uint32_t>(icons))) {
            tap1 = hit;
            iconName = hit->gameObject().name();
            getDistance = true;
            deltaPos = pos - hit->gameObject().position().xy();
        }
    }
    if (getDistance) mouseDist = distance(pos, pointerWorld(world()));
    // startDrag sets drag within this same frame, so the block below moves the new piece from the
    // icon's place to the pointer at once.
    if (mouseDist > kDragThreshold && getDistance) startDrag();
    if (drag) {
        pos = pointerWorld(world());
        if (GameObject* g = scene().get(go)) g->setPosition(toVec3(pos - deltaPos));
    }
    if (in.pointerWentUp && drag) {
        release();
    } else if (in.pointerWentUp) {
        getDistance = false;
        drag = false;
        mouseDist = 0;
    }
}

void Drop::onDisable() {
    // Copied before drag is cleared. After a successful drop go still refers to the placed piece,
    // so destroying it without this check would remove a module from the board.
    const bool holding = drag;
    getDistance = false;
    drag = false;
    mouseDist = 0;
    iconName.clear();
    if (GameObject* piece = holding ? scene().get(go) : nullptr) scene().destroy(*piece);
}

void Drop::startDrag() {
    // Cleared before the checks, so a press that can start nothing is not tried again on the
    // following frames.
    getDistance = false;
    std::string name;
    const TemplateRef* t = templateFor(iconName, &name);
    TriggerArea* icon = tap1.get();
    // Only the six icons stand on the palette layer; anything else there starts nothing.
    if (!t || !*t || !icon) {
        mouseDist = 0;
        return;
    }
    drag = true;
    GameObject& piece = scene().instantiate(**t, toVec3(icon->gameObject().position().xy()), 0);
    // The name comes from the table in templateFor, and release compares it with "Combiner".
    piece.setName(name);
    go = piece.ref();
    setTriggerAreas(piece, false);
    moveDrawLayer(piece, "ModuleLayer", "TopLayer");
    requestSound(world(), "DragPlay");
}

void Drop::release() {
    getDistance = false;
    drag = false;
    mouseDist = 0;
    iconName.clear();
    GameObject* piece = scene().get(go);
    // The piece may have left the scene while it was held; the flags are already reset by then.
    if (!piece) return;
    const Vec2 centre = piece->position().xy();
    std::vector<TriggerArea*> found = freeCellsNear(world(), centre);
    list.assign(found.begin(), found.end());
    TriggerArea* cell = found.empty() ? nullptr : chooseCell(found, centre);
    if (found.empty() || !cell) {
        // Nothing near (or, should the query find only cells of another tag, nothing free): the
        // module goes and no cell is taken.
        scene().destroy(*piece);
        requestSound(world(), "DeletePlay");
        return;
    }
    tempUnit = cell;
    tempPos = cell->gameObject().position().xy();
    moveDrawLayer(*piece, "TopLayer", "ModuleLayer");
    piece->setPosition(toVec3(tempPos));
    // Sent only once the piece has a cell, so a piece thrown away above needs no renumbering of
    // the others.
    if (!piece->hasTag(board::kTagCombiner)) scene().send(*piece, "SetOrder");
    scene().send(*piece, "GetCurrent");
    setTriggerAreas(*piece, true);
    GameObject& taken = cell->gameObject();
    // Layer and tag change together, as in Drag, which looks for the occupied cell by its layer
    // mask when the module is lifted again.
    taken.setLayer(board::kUsedGridLayer);
    taken.setTag(board::kTagUsedGridCell);
    if (GameObject* units = scene().findWithTag(board::kTagLevelUnits))
        scene().send(*units, "Check");
    requestSound(world(), "DropPlay");
    // Selects the new module through the "AutoSelect" message that Drag handles, which plays no
    // selection sound over the drop sound. The combiner is left unselected.
    if (piece->name() != "Combiner")
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "AutoSelect", piece->ref());
}

}  // namespace hm
