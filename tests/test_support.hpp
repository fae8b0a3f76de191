#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "modules/logic.hpp"
#include "persistence/solution_string.hpp"
#include "platform/world.hpp"
#include "presentation/sound_manager.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace hm::test {

inline LevelDescription levelFromFile(const std::string& name) {
    return loadLevelFile(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / name).value();
}

inline SidePattern sides(std::initializer_list<int> ks) {
    SidePattern p{};
    for (int k : ks) p[static_cast<std::size_t>(k - 1)] = true;
    return p;
}

// A small board described in code: cells, one generator and one collector by lattice cell.
inline LevelDescription smallBoard(std::vector<LevelCell> cells, LevelCell generator,
                                   SidePattern genSides, LevelCell collector, SidePattern colSides,
                                   std::vector<LevelCell> blocked = {}) {
    LevelDescription d;
    d.level = 5;
    d.LUnits = 5;
    d.cells = std::move(cells);
    d.blocked = std::move(blocked);
    d.generators = {{generator, genSides}};
    d.collectors = {{collector, colSides}};
    return d;
}

inline Vec2 at(int k, int j) {
    return board::latticeCentre(k, j);
}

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

// Listens for named messages on the object it is added to; runs after the object's own handlers.
// Game classes share one table per class; a spy's names are its own, so it keeps a table of its
// own.
struct Spy : Behaviour {
    Spy(std::vector<std::string> names, std::function<void(const std::string&)> fn)
        : fn_(std::move(fn)), table_(nullptr, entries(names)) {}
    const MessageTable* messages() const override { return &table_; }

  private:
    static std::vector<MessageTable::Entry> entries(const std::vector<std::string>& names) {
        std::vector<MessageTable::Entry> out;
        for (const auto& n : names)
            out.push_back({internName(n),
                           [n](Behaviour& self, const Arg&) { static_cast<Spy&>(self).fn_(n); }});
        return out;
    }
    std::function<void(const std::string&)> fn_;
    MessageTable table_;
};

// Sends a view change to the main camera, as the menus' buttons do, and lets it play out.
inline void toCamera(GameSession& s, const char* message, const std::string& arg, int frames) {
    if (GameObject* cam = s.scene().findWithTag(board::kTagMainCamera))
        s.scene().send(*cam, message, arg);
    for (int i = 0; i < frames; ++i) s.step();
}

// The solution-string entry of a PushPull on lattice cell c.
inline std::string pushPull(int rotation, int order, bool push, int pMode, LevelCell c) {
    SolutionEntry e;
    e.kind = "PushPull";
    e.rotation = static_cast<float>(rotation);
    e.order = order;
    e.switchText = push ? "True" : "False";
    e.phaseMode = pMode;
    e.x = at(c.k, c.j).x;
    e.y = at(c.k, c.j).y;
    return formatModuleEntry(e);
}

// A column of free cells (2,2) to (2,5); the generator and collector stand apart in column 5, out
// of reach of the modules used here. A module turned by 60 faces up-left, where no cell is, so it
// idles.
inline LevelDescription column() {
    return smallBoard({{2, 2}, {2, 3}, {2, 4}, {2, 5}}, {5, 2}, sides({1}), {5, 5}, sides({1}));
}

// A table case's `name` as a test name: letters and digits, anything else an underscore.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string out;
    for (char ch : std::string(info.param.name))
        out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

// A screen size in pixels, and its name in a failure message.
struct Screen {
    int w, h;
};
// The phone shape the layout is made for, a desktop, both turned, a tablet, a very wide one.
inline constexpr Screen kScreenShapes[] = {{540, 960},   {1920, 1080}, {1080, 1920}, {960, 540},
                                           {1536, 2048}, {1280, 720},  {2560, 1080}};
inline std::string where(Screen s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}
inline std::string where(Screen s, int scale) {
    return where(s) + " at " + std::to_string(scale) + "%";
}

}  // namespace hm::test
