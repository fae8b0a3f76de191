#include "board/custom_editor.hpp"

#include "platform/game_object.hpp"

namespace hm {

void CustomEditor::apply() {
    struct Kind {
        const char* tag;
        const char* nm;
        const char* gizmo;
    };
    static constexpr Kind kinds[] = {{"GridGizmo", "Grid", "gridGizmo2.png"},
                                     {"Block", "Block", "gridGizmo.png"},
                                     {"CollectorGizmo", "Collector", "Collector.png"},
                                     {"GeneratorGizmo", "Generator", "Generator.png"}};
    if (c >= 1 && c <= 4) {
        grid = block = collector = generator = false;
        if (c != applied_) {  // tag and names only change with the kind
            const Kind& k = kinds[c - 1];
            gameObject().setTag(k.tag);
            nm = k.nm;
            gizmo = k.gizmo;
            applied_ = c;
        }
    }
    tempStorage = {m1, m2, m3, m4, m5, m6};
}

}  // namespace hm
