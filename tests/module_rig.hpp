#pragma once

// A board to try single activations of modules on: cells by lattice position, modules put
// down from a solution string as the loader does, blocks placed by hand.

#include <stdexcept>
#include <string>
#include <vector>

#include "board/grid_cell.hpp"
#include "modules/flag.hpp"
#include "persistence/solution_string.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

namespace hm::test {

// One module entry of a solution string, on a lattice cell.
inline std::string entry(const char* kind, int rotation, int order, bool push, int pMode, int k,
                         int j) {
    SolutionEntry e;
    e.kind = kind;
    e.rotation = static_cast<float>(rotation);
    e.order = order;
    e.switchText = push ? "True" : "False";
    e.phaseMode = pMode;
    const Vec2 p = at(k, j);
    e.x = p.x;
    e.y = p.y;
    return formatModuleEntry(e);
}

inline std::string joined(std::initializer_list<std::string> entries) {
    std::string out;
    for (const auto& e : entries) out += (out.empty() ? "" : "*") + e;
    return out;
}

class ModuleRig {
  public:
    // The generator and collector stand far off in the corner, out of every module's way.
    ModuleRig(std::vector<LevelCell> cells, const std::string& arrangement,
              std::vector<LevelCell> blocked = {}) {
        LevelDescription d = smallBoard(std::move(cells), {5, 1}, sides({1}), {5, 2}, sides({1}),
                                        std::move(blocked));
        runState(s.world()) = RunState{};
        s.openLevel(d, arrangement);
        s.step();
    }

    GameSession s;

    RunState& run() { return runState(s.world()); }
    Scene& scene() { return s.scene(); }

    GameObject& unit(int order) {
        for (auto* u : s.scene().findAllWithTag(board::kTagUnit))
            if (u->get<Flag>()->counter == order) return *u;
        throw std::runtime_error("no module with order number " + std::to_string(order));
    }
    template <class T>
    T& kind(int order) {
        return *unit(order).get<T>();
    }

    // A free block on a cell, as a generator would put it out.
    GameObject& block(int k, int j, SidePattern pattern) {
        GameObject& b = s.scene().instantiate(s.pieces().block, toVec3(at(k, j)), 0);
        s.scene().send(b, "Parametrs", pattern);
        return b;
    }

    // One activation as the run controller gives it, followed until the module has finished
    // and the board has reacted.
    void act(GameObject& u) {
        s.scene().send(u, "Select");
        s.scene().send(u, "Activate");
        stepUntil(
            s, [&] { return !run().onMove; }, 600);
    }

    int sounds(const char* request) const { return s.sound().count(request); }

    std::string digitOn(int k, int j) {
        TriggerArea* cell = s.world().physics().overlapPoint(at(k, j), board::kGridMask);
        auto* gc = cell ? cell->gameObject().get<GridCell>() : nullptr;
        return gc && gc->text ? gc->text->text : "<no cell>";
    }

    bool lit(ObjectRef highlight) {
        GameObject* o = s.scene().get(highlight);
        auto* a = o ? o->getInChildren<Animator>() : nullptr;
        return a && a->getBool("StartAnim");
    }

    bool shown(ObjectRef r) {
        GameObject* o = s.scene().get(r);
        return o && o->activeInHierarchy();
    }
};

// The cells of a column and of the ring around one of its cells, enough room for every kind.
inline std::vector<LevelCell> workbench() {
    std::vector<LevelCell> cells;
    for (int j = 3; j <= 10; ++j) cells.push_back({2, j});
    for (LevelCell c : {LevelCell{1, 6}, LevelCell{1, 7}, LevelCell{3, 6}, LevelCell{3, 7},
                        LevelCell{3, 8}, LevelCell{4, 8}})
        cells.push_back(c);
    return cells;
}

}  // namespace hm::test
