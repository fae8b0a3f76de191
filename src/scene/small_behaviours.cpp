/*
 * Maps a behaviour's name to a function that adds it to an object, through one constant table that
 * serves both the lookup and the list of names.
 */
#include "scene/small_behaviours.hpp"

#include <array>

#include "platform/game_object.hpp"
#include "presentation/anim_end.hpp"
#include "presentation/example_class.hpp"
#include "presentation/show_click.hpp"

namespace hm {

namespace {

// Each instantiation has the same signature, whatever T is, so that its address fits the attach
// pointer of a Row.
template <class T>
Behaviour* add(GameObject& o) {
    return &o.add<T>();
}

struct Row {
    std::string_view name;
    Behaviour* (*attach)(GameObject&);
};

constexpr std::array<Row, 8> kRows = {{
    {"LinRend", &add<LinRend>},
    {"ShowClick", &add<ShowClick>},
    {"SpriteRNDRot", &add<SpriteRNDRot>},
    {"OnSwitch", &add<OnSwitch>},
    {"OnEnableColliderON", &add<OnEnableColliderON>},
    {"DeleteAnim", &add<DeleteAnim>},
    {"DisableAnimFinish", &add<DisableAnimFinish>},
    {"ExampleClass", &add<ExampleClass>},
}};

// Derived from kRows at compile time, so a new row appears here too once the row count is raised.
constexpr std::array<std::string_view, kRows.size()> kNames = [] {
    std::array<std::string_view, kRows.size()> out{};
    for (std::size_t i = 0; i < kRows.size(); ++i) out[i] = kRows[i].name;
    return out;
}();

}  // namespace

Behaviour* attachSmallBehaviour(GameObject& object, std::string_view name) {
    for (const Row& r : kRows)
        if (r.name == name) return r.attach(object);
    // The match is exact, case included; on a miss the object is left untouched.
    return nullptr;
}

std::span<const std::string_view> smallBehaviourNames() {
    return kNames;
}

}  // namespace hm
