#pragma once

// What the replay tests share with the window replay test.
#include <sstream>
#include <stdexcept>
#include <string>

#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "platform/memory_settings_store.hpp"
#include "presentation/screen_fit.hpp"
#include "test_support.hpp"
#include "tools/replay.hpp"

namespace hm::test {

// Level 47's board and built-in arrangement, without its tutorial, so that the game's own input
// reaches the board from the first frame.
struct Shuttle {
    MemorySettingsStore store;
    GameSession s{{}, &store};
    Shuttle() {
        s.step();  // first start: the built-in records
        s.provideLevel(levelFromFile("replay_shuttle.json"));
        if (auto opened = s.openLevel(47); !opened) throw std::runtime_error(opened.error());
        fitCamera(s.world().camera(), 540, 960);
    }
    std::string board() { return s.dataManager().boardSolutionString(); }
};

// Until the button dispatcher is part of the game: the run controls' rows, as a tap runs them.
struct StandInButtons : Behaviour {
    const MessageTable* messages() const override {
        static const MessageTable table =
            MessageTable::of<StandInButtons>({{"Press", &StandInButtons::Press}});
        return &table;
    }
    void Press(std::string control) {
        if (control == "Play1_icon") scene().send(gameObject(), "Play");
        if (control == "Stop_icon") {
            scene().send(gameObject(), "Stop");
            requestSound(world(), "StopButtonPlay");
        }
    }
};

// Until dragging is part of the game: a module pressed and released over a free cell moves
// there, as a drag of it does.
struct StandInDrag : Behaviour {
    ObjectRef held;
    void update() override {
        const Input& in = world().input();
        if (runState(world()).onTest) return;
        const Vec2 p = world().camera().screenToWorld(in.pointerScreen);
        if (in.pointerWentDown) {
            GameObject* u = hm::objectAt(world(), p, static_cast<int>(board::kUnitMask));
            held = u && u->hasTag(board::kTagUnit) ? u->ref() : ObjectRef{};
        }
        if (!in.pointerWentUp) return;
        GameObject* m = scene().get(held);
        held = {};
        GameObject* cell =
            m ? cellUnder(world(), p, static_cast<int>(board::kFreeCellMask)) : nullptr;
        if (!cell) return;
        markCellFree(world(), m->position().xy(), static_cast<int>(board::kGridMask));
        m->setPosition(cell->position());
        markCellUsed(world(), m->position().xy(), static_cast<int>(board::kFreeCellMask));
        scene().send(*m, "SetOrder");
        scene().send(*m, "GetCurrent");
    }
};

// The parts of the game a replay needs that may not be there yet, each only while the game
// does not have its own.
inline void addStandIns(GameSession& s) {
    GameObject& cam = *s.scene().findWithTag(board::kTagMainCamera);
    if (!s.scene().answers(cam, "Press")) cam.add<StandInButtons>();
    if (!s.scene().answers(cam, "AutoSelect")) cam.add<StandInDrag>();
}

inline ReplayScript script(const std::string& text) {
    const ParsedReplay p = parseReplayScript(text);
    if (p.error) throw std::runtime_error(p.error->text());
    return p.script;
}

// The fade into the level is over after this (the screens may add one).
constexpr const char* kSettle = "wait 3\n";

inline std::string describe(GameSession& s) {
    std::ostringstream out;
    out << "frame " << s.world().frameCount() << " onTest " << runState(s.world()).onTest
        << " board " << s.dataManager().boardSolutionString() << "\n";
    for (const char* tag : {board::kTagUnit, board::kTagUnitB})
        for (GameObject* o : s.scene().findAllWithTag(tag))
            out << o->name() << " " << o->position().x << "," << o->position().y << " r"
                << o->rotation() << "\n";
    return out.str();
}

}  // namespace hm::test
