/*
 * Builds the board of a level by stamping a template on each design marker, found by tag. awake()
 * passes the offer to the panels, then makes blocked cells, grid cells and collectors; start()
 * adds generators and outlines and sends the panels their Init last. All passes share the blocks
 * list, which collectMarkers() refills, so a pass must finish with it before the next one begins.
 */
#include "board/block_filler.hpp"

#include <string>

#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "board/level_offer.hpp"
#include "platform/world.hpp"

namespace hm {

// An unset template gives an empty piece named "Missing" instead of a null dereference. The piece
// becomes a child of this object, and go remembers the latest one.
GameObject& BlockFiller::create(const TemplateRef& t, GameObject& marker) {
    static const Template empty{"Missing", nullptr};
    GameObject& piece = scene().instantiate(t ? *t : empty, marker.position(), 0, &gameObject());
    go = piece.ref();
    return piece;
}

// Takes a snapshot of references before anything is created, so new pieces do not disturb the
// walk. Callers look each reference up again and skip those whose object is gone.
void BlockFiller::collectMarkers(const char* tag) {
    blocks.clear();
    for (auto* m : scene().findAllWithTag(tag)) blocks.push_back(m->ref());
}

void BlockFiller::awake() {
    GameObject* icons = scene().findWithTag(board::kTagLevelIcons);
    GameObject* units = scene().findWithTag(board::kTagLevelUnits);
    Icons = icons ? icons->ref() : ObjectRef{};
    LevelUnits = units ? units->ref() : ObjectRef{};
    const LevelOffer offer{PushPull, Mover, Switcher, Rotator, Spinner, Combiner, LUnits};
    for (GameObject* panel : {icons, units})
        if (auto* view = panel ? panel->get<LevelOfferView>() : nullptr) view->takeOffer(offer);

    collectMarkers(board::kTagBlock);
    for (auto r : blocks)
        if (GameObject* m = scene().get(r)) create(Block, *m);

    collectMarkers(board::kTagGridGizmo);
    int i = 1;
    // The number advances only for markers still present, so the names run GridCell1, GridCell2
    // and so on without gaps.
    for (auto r : blocks) {
        GameObject* m = scene().get(r);
        if (!m) continue;
        create(GridCell, *m).setName("GridCell" + std::to_string(i++));
    }

    collectMarkers(board::kTagCollectorGizmo);
    for (auto r : blocks) {
        GameObject* m = scene().get(r);
        if (!m) continue;
        // Counted up before use: with c starting at 0, the first collector is told 1.
        ++c;
        auto* editor = m->get<CustomEditor>();
        // A marker without a CustomEditor gives an all-false pattern, not the one left from the
        // previous marker.
        tempStorage = editor ? editor->tempStorage : SidePattern{};
        GameObject& collector = create(CollectorPref, *m);
        scene().send(collector, "Parametrs", tempStorage);
        scene().send(collector, "SetCounter", c);
        // Its cell is taken from the start, so no module can be put down on it.
        scene().send(collector, "Init");
    }
}

void BlockFiller::start() {
    collectMarkers(board::kTagGeneratorGizmo);
    for (auto r : blocks) {
        GameObject* m = scene().get(r);
        if (!m) continue;
        auto* editor = m->get<CustomEditor>();
        tempStorage = editor ? editor->tempStorage : SidePattern{};
        GameObject& generator = create(GeneratorPref, *m);
        scene().send(generator, "Parametrs", tempStorage);
        scene().send(generator, "Init");
    }
    // Grid cells are outlined from their design markers, collectors and generators from the
    // finished pieces, so this pass must follow their creation. Blocked cells are not in the list
    // and get no outline piece.
    for (const char* tag : {board::kTagGridGizmo, board::kTagCollector, board::kTagGenerator}) {
        collectMarkers(tag);
        for (auto r : blocks)
            if (GameObject* m = scene().get(r)) create(Border, *m);
    }
    if (GameObject* icons = scene().get(Icons)) scene().send(*icons, "Init");
    if (GameObject* units = scene().get(LevelUnits)) scene().send(*units, "Check");
    if (GameObject* menu = scene().findWithTag(board::kTagPlayMenu)) scene().send(*menu, "Init");
}

}  // namespace hm
