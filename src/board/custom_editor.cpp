#include "board/custom_editor.hpp"

#include <cstring>

#include "board/board_names.hpp"
#include "platform/game_object.hpp"
#include "platform/intern.hpp"

namespace hm {
namespace {

// Every marker runs its rule every frame of every run, so the comparisons must be cheap: with
// the length known at compile time the compiler compares the few bytes in place.
template <std::size_t N>
bool holds(const std::string& s, const char (&text)[N]) {
    return s.size() == N - 1 && std::memcmp(s.data(), text, N - 1) == 0;
}

}  // namespace

void CustomEditor::apply() {
    static const NameId tagIds[] = {internName(board::kTagGridGizmo), internName(board::kTagBlock),
                                    internName(board::kTagCollectorGizmo),
                                    internName(board::kTagGeneratorGizmo)};
    // Every frame, not only when the kind changes: a marker retagged by anything else, or whose
    // names were edited, is put back to what its kind says. Texts are written only when they
    // differ.
    auto give = [this](int kind, const char* tag, const auto& name, const auto& icon) {
        if (!gameObject().hasTag(tagIds[kind - 1])) gameObject().setTag(tag);
        grid = block = collector = generator = false;
        if (!holds(nm, name)) nm = name;
        if (!holds(gizmo, icon)) gizmo = icon;
    };
    switch (c) {
        case 1:
            give(1, board::kTagGridGizmo, "Grid", "gridGizmo2.png");
            break;
        case 2:
            give(2, board::kTagBlock, "Block", "gridGizmo.png");
            break;
        case 3:
            give(3, board::kTagCollectorGizmo, "Collector", "Collector.png");
            break;
        case 4:
            give(4, board::kTagGeneratorGizmo, "Generator", "Generator.png");
            break;
        default:
            break;  // an unknown kind keeps its tag, names and check boxes
    }
    tempStorage = {m1, m2, m3, m4, m5, m6};
}

}  // namespace hm
