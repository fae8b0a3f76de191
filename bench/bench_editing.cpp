// What the edit history adds to an editing frame: the board's solution string is compared once
// per frame while nobody drags, and an undo rebuilds the board from a string.
#include <benchmark/benchmark.h>

#include "board/board_names.hpp"
#include "editing/edit_history.hpp"
#include "persistence/data_manager.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"

namespace {

using namespace hm;

constexpr const char* kLevel47 =
    "PushPull;0;1;True;1;6;10.59*PushPull;300;2;True;1;4.62;9.8*PushPull;120;3;True;3;8.76;12.18*"
    "PushPull;300;4;False;1;3.24;12.18*PushPull;120;5;False;1;10.14;16.16";

struct Board {
    GameSession session;
    EditHistory* history = nullptr;
    Board() {
        const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), 47)).value();
        session.openLevel(level, kLevel47);
        session.step();
        history = session.scene().findWithTag(board::kTagMainCamera)->get<EditHistory>();
    }
};

// One editing frame of level 47 with nothing changed: the whole frame, history included.
void BM_EditingFrame(benchmark::State& state) {
    Board b;
    for (auto _ : state) b.session.step();
}
BENCHMARK(BM_EditingFrame);

// The history's own look at the board, alone.
void BM_EditHistoryObserve(benchmark::State& state) {
    Board b;
    for (auto _ : state) b.history->RecordEdit();
}
BENCHMARK(BM_EditHistoryObserve);

// Undo and redo of one turn: two rebuilds of the five-module board.
void BM_UndoRedo(benchmark::State& state) {
    Board b;
    GameObject* first = b.session.scene().findWithTag(board::kTagUnit);
    first->setRotation(60);
    b.session.scene().send(*first, "GetCurrent");
    b.session.step();
    for (auto _ : state) {
        b.history->Undo();
        b.history->Redo();
        b.session.step();  // the rebuilt pieces' first frame and the removals
    }
}
BENCHMARK(BM_UndoRedo);

}  // namespace
