#include "tools/random_level.hpp"

#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

void setKind(Scene& scene, ObjectRef marker, int kind) {
    if (GameObject* m = scene.get(marker))
        if (auto* editor = m->get<CustomEditor>()) editor->setKind(kind);
}

}  // namespace

void RandomLevel::findCellMarkers() {
    units.clear();
    for (GameObject* m : scene().findAllWithTag(board::kTagGridGizmo)) {
        // A marker keeps its cell tag until its own per-frame rule runs. One that a command has
        // already turned into a blocked cell, collector or generator is no longer a cell, so a
        // second command in the same frame cannot take it back (a generator overwritten by the
        // collector would simply vanish).
        const auto* editor = m->get<CustomEditor>();
        if (editor && editor->c >= 2 && editor->c <= 4) continue;
        units.push_back(m->ref());
    }
}

void RandomLevel::pickOne(int kind) {
    findCellMarkers();
    if (units.empty()) return;
    rnd = world().random().range(0, static_cast<int>(units.size()));
    setKind(scene(), units[static_cast<std::size_t>(rnd)], kind);
}

void RandomLevel::onFrame() {
    if (grid) {
        grid = false;
        findCellMarkers();
        for (ObjectRef m : units) {
            rnd = world().random().range(0, 2);
            if (rnd == 1) setKind(scene(), m, 2);
        }
    }
    if (generator) {
        generator = false;
        pickOne(4);
    }
    if (collector) {
        collector = false;
        pickOne(3);
    }
    if (reset) {
        reset = false;
        units.clear();
        for (GameObject* m : scene().findAllWithTag(board::kTagBlock))
            if (m->name() != "BorderBlock") units.push_back(m->ref());
        for (const char* tag : {board::kTagGeneratorGizmo, board::kTagCollectorGizmo})
            for (GameObject* m : scene().findAllWithTag(tag)) units.push_back(m->ref());
        for (ObjectRef m : units) setKind(scene(), m, 1);
    }
    if (update) update = false;
}

}  // namespace hm
