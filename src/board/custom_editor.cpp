#include "board/custom_editor.hpp"

#include "board/board_names.hpp"
#include "platform/game_object.hpp"

namespace hm {

void CustomEditor::apply() {
    struct Kind {
        const char* tag;
        const char* nm;
        const char* gizmo;
    };
    static constexpr Kind kinds[] = {{board::kTagGridGizmo, "Grid", "gridGizmo2.png"},
                                     {board::kTagBlock, "Block", "gridGizmo.png"},
                                     {board::kTagCollectorGizmo, "Collector", "Collector.png"},
                                     {board::kTagGeneratorGizmo, "Generator", "Generator.png"}};
    if (c >= 1 && c <= 4) {
        // Every frame, not only when the kind changes: a marker retagged by anything else, or
        // whose names were edited, is put back to what its kind says.
        const Kind& k = kinds[c - 1];
        gameObject().setTag(k.tag);
        grid = block = collector = generator = false;
        nm = k.nm;
        gizmo = k.gizmo;
    }
    tempStorage = {m1, m2, m3, m4, m5, m6};
}

}  // namespace hm
