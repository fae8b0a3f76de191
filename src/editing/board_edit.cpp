/*
 * Gives the editing code its board geometry and the switches a lifted piece needs. freeCellsNear
 * collects the candidates for a drop and chooseCell picks one from that list. The effects of
 * moveDrawLayer and setTriggerAreas last until a call with the opposite arguments.
 */
#include "editing/board_edit.hpp"

#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
constexpr float kDropRadius = 0.8f;
// The distance chooseCell has to beat at first; a cell centre 20 or more away is never chosen.
constexpr float kNoCellYet = 20.0f;
}  // namespace

Vec2 pointerWorld(World& world) {
    return world.camera().screenToWorld(world.input().pointerScreen);
}

std::vector<TriggerArea*> freeCellsNear(World& world, Vec2 centre) {
    return world.physics().overlapCircleAll(centre, kDropRadius, board::kFreeCellMask);
}

TriggerArea* chooseCell(const std::vector<TriggerArea*>& cells, Vec2 centre) {
    TriggerArea* best = nullptr;
    float bestDistance = kNoCellYet;
    for (TriggerArea* c : cells) {
        if (!c->gameObject().hasTag(board::kTagGridCell)) continue;
        const float d = distance(c->gameObject().position().xy(), centre);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

void moveDrawLayer(GameObject& root, std::string_view from, std::string_view to) {
    // Renderers on other layers keep theirs. The reverse call also moves those that were on the
    // target layer from the start.
    for (auto* sr : root.getAll<SpriteRenderer>())
        if (sr->layer == from) sr->layer = std::string(to);
    for (auto* lr : root.getAll<LineRenderer>())
        if (lr->layer == from) lr->layer = std::string(to);
    for (auto* tl : root.getAll<TextLabel>())
        if (tl->layer == from) tl->layer = std::string(to);
    for (GameObject* c : root.children()) moveDrawLayer(*c, from, to);
}

void setTriggerAreas(GameObject& piece, bool on) {
    for (TriggerArea* a : piece.triggerAreas()) a->setEnabled(on);
}

}  // namespace hm
