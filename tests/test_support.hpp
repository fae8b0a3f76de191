#pragma once

#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "modules/logic.hpp"
#include "modules/run_state.hpp"
#include "platform/world.hpp"
#include "presentation/sound_manager.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace hm::test {

inline LevelDescription levelFromFile(const std::string& name) {
    return loadLevelFile(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / name);
}

inline SidePattern sides(std::initializer_list<int> ks) {
    SidePattern p{};
    for (int k : ks) p[static_cast<std::size_t>(k - 1)] = true;
    return p;
}

// A small board described in code: cells, one generator and one collector by lattice cell.
inline LevelDescription smallBoard(std::vector<LevelCell> cells, LevelCell generator, SidePattern genSides,
                              LevelCell collector, SidePattern colSides, std::vector<LevelCell> blocked = {}) {
    LevelDescription d;
    d.level = 5;
    d.LUnits = 5;
    d.cells = std::move(cells);
    d.blocked = std::move(blocked);
    d.generators = {{generator, genSides}};
    d.collectors = {{collector, colSides}};
    return d;
}

inline Vec2 at(int k, int j) { return board::latticeCentre(k, j); }

inline GameObject* objectAt(Scene& scene, const char* tag, Vec2 p, float tolerance = 0.05f) {
    for (auto* o : scene.findAllWithTag(tag))
        if (distance(o->position().xy(), p) < tolerance) return o;
    return nullptr;
}

inline int stepUntil(GameSession& s, const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return i;
        s.step();
    }
    return -1;
}

}  // namespace hm::test
