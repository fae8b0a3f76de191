/*
 * Drives undo and redo through a running game session and judges the result by the board's
 * solution string. The helpers change modules with the messages and cell marks the game's own
 * commands use, and EditHistory, a component on the main camera, picks up the change on a later
 * frame. An edit therefore needs a step before its recorded states are counted, while place and
 * move bring their own. Undo and Redo are messages to the camera, and the text can be read
 * straight after them. Version 1 is the one open at the start.
 */
#include "editing/edit_history.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/cell_state.hpp"
#include "goals/level_units.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "platform/message_tap.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Eight free cells in two columns; the generator and collector stand apart.
LevelDescription board() {
    LevelDescription d =
        smallBoard({{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}, {5, 2},
                   sides({1}), {5, 5}, sides({1}));
    d.LUnits = 8;
    return d;
}

// Besides being loaded, this text is compared with what the board writes back, so it has to match
// the game's own format character for character. It takes cells {1, 2}, {1, 3} and {2, 4}; the
// tests place and move modules into cells left free here.
const std::string kBase = pushPull(0, 1, true, 1, {1, 2}) + "*" +
                          pushPull(60, 2, false, 2, {1, 3}) + "*" +
                          pushPull(120, 3, true, 3, {2, 4});

struct Board {
    GameSession s;
    // The step after opening lets a frame pass before the first edit, so that the opened
    // arrangement stands as the first state of the history.
    explicit Board(const std::string& arrangement = kBase) {
        s.openLevel(board(), arrangement);
        s.step();
    }
    GameObject& cam() { return *s.scene().findWithTag(board::kTagMainCamera); }
    DataManager& dm() { return s.dataManager(); }
    EditHistory& history() { return *cam().get<EditHistory>(); }
    std::string text() { return dm().boardSolutionString(); }
    void send(const char* m) { s.scene().send(cam(), m); }
    // Order numbers shift when modules are removed or swapped, so a number names a module only
    // until the next such edit. Look the module up again afterwards rather than reusing an old
    // number.
    GameObject& unit(int order) {
        for (GameObject* u : s.scene().findAllWithTag(board::kTagUnit))
            if (u->get<Flag>()->counter == order) return *u;
        throw std::runtime_error("no module " + std::to_string(order));
    }
    // The pointer held somewhere off the board for the length of fn, as during a drag.
    void withPointerHeld(const std::function<void()>& fn) {
        const long long now = s.world().frameCount();
        s.headless().add({now, PointerEvent::Kind::Down, {1, 1}});
        s.step();
        fn();
        s.step();
        s.headless().add({now + 2, PointerEvent::Kind::Up, {1, 1}});
        s.step();
        s.step();  // the first frame with the pointer free
    }
    // What the module panel's commands end with, for every module.
    void snapshotAll() {
        for (GameObject* u : s.scene().findAllWithTag(board::kTagUnit))
            s.scene().send(*u, "GetCurrent");
    }
};

// The edits of the game, made as their commands make them.
void place(Board& b, LevelCell c) {
    // Without the held pointer, the step below would let the history see the new module at its
    // temporary spot and record a state that no player's edit leaves behind.
    b.withPointerHeld([&] {
        GameObject& m = b.s.scene().instantiate(b.s.pieces().pushPull, {1, 1, 0}, 0);
        m.setName("PushPull");
        b.s.step();  // the new module takes the next order number on its first frame
        m.setPosition(toVec3(at(c.k, c.j)));
        b.s.scene().send(m, "SetOrder");
        b.s.scene().send(m, "GetCurrent");
        markCellUsed(b.s.world(), at(c.k, c.j), board::kFreeCellMask);
    });
}

void move(Board& b, int order, LevelCell to) {
    b.withPointerHeld([&] {
        GameObject& m = b.unit(order);
        // The old cell is looked up by the module's present position, so it has to be freed before
        // setPosition; afterwards the same call would name the target cell.
        markCellFree(b.s.world(), m.position().xy(), board::kGridMask);
        m.setPosition(toVec3(at(to.k, to.j)));
        b.s.step();
        markCellUsed(b.s.world(), m.position().xy(), board::kFreeCellMask);
        b.s.scene().send(m, "SetOrder");
        b.s.scene().send(m, "GetCurrent");
    });
}

void trash(Board& b, int order) {
    GameObject& m = b.unit(order);
    b.s.scene().send(m, "HideOrder");
    markCellFree(b.s.world(), m.position().xy(), board::kGridMask);
    // Retagging comes before the loop and the snapshot because a destroyed object is still found
    // by its tag until the frame ends. With the new tag, neither reaches the module on its way
    // out. Numbers above the removed one close the gap: removing 2 from 1, 2, 3 leaves 1 alone and
    // turns 3 into 2.
    m.setTag(board::kTagTrash);
    for (GameObject* u : b.s.scene().findAllWithTag(board::kTagUnit))
        if (int c = u->get<Flag>()->counter; c > order) b.s.scene().send(*u, "SetCounter", c - 1);
    b.snapshotAll();
    b.s.scene().destroy(m);
}

void turnLeft(Board& b, int order) {
    GameObject& m = b.unit(order);
    // The remainder keeps the angle below a full turn, so 300 + 60 becomes 0 and not 360.
    // GetCurrent goes last in the messages that follow, once the new angle is set.
    m.setRotation(std::fmod(m.rotation() + 60.0f, 360.0f));
    for (const char* msg : {"Deselect", "Select", "GetCurrent"}) b.s.scene().send(m, msg);
}

// Needs a module numbered order + 1; for the last one, unit throws. The module itself is looked up
// before the neighbour is renumbered, because after that two modules carry the same number and a
// lookup could return either.
void orderUp(Board& b, int order) {
    GameObject& m = b.unit(order);
    b.s.scene().send(b.unit(order + 1), "SetCounter", order);
    b.s.scene().send(m, "SetCounter", order + 1);
    b.snapshotAll();
}

struct EditCase {
    const char* name;
    std::function<void(Board&)> before;  // an earlier, recorded step, if any
    std::function<void(Board&)> edit;
};

// Each case gets a fresh board and goes through edit, undo, idle frames, redo, a redo with nothing
// left, and undo again. The idle frames matter because rebuilding the board changes it just as an
// edit does, and the number of states must not grow from that.
TEST(EditHistory, EveryEditIsUndoneAndRedoneToItsExactSolutionString) {
    const std::vector<EditCase> cases = {
        {"place", nullptr,
         [](Board& b) {
             place(b, {2, 5});
         }},
        {"move", nullptr,
         [](Board& b) {
             move(b, 2, {2, 2});
         }},
        {"remove", nullptr, [](Board& b) { trash(b, 2); }},
        {"rotate", nullptr, [](Board& b) { turnLeft(b, 1); }},
        {"switch", nullptr,
         [](Board& b) {
             b.s.scene().send(b.unit(3), "Switch");
             b.s.scene().send(b.unit(3), "GetCurrent");
         }},
        {"phase mode", nullptr, [](Board& b) { b.s.scene().send(b.unit(1), "PhaseMode"); }},
        {"order up", nullptr, [](Board& b) { orderUp(b, 1); }},
        {"order down from the first (wraps)", nullptr,
         [](Board& b) {
             b.s.scene().send(b.unit(3), "SetCounter", 1);
             // For a moment two modules carry number 1, and unit returns the first one listed.
             // That has to be the original first module; otherwise the old third would simply get
             // its 3 back and the check that the edit changed the board would fail.
             b.s.scene().send(b.unit(1), "SetCounter", 3);
             b.snapshotAll();
         }},
        {"clear", nullptr, [](Board& b) { b.dm().DeleteAll(); }},
        {"paste",
         [](Board& b) {
             // One call serves both halves: this one takes the copy, and the one in the edit
             // pastes it. The turn in between makes the board differ from the copy, so that
             // pasting changes the text.
             b.dm().CopyPaste();
             turnLeft(b, 2);
             b.s.step();
         },
         [](Board& b) { b.dm().CopyPaste(); }},
        {"open the version on the board again",
         [](Board& b) {
             b.dm().strA = pushPull(0, 1, true, 1, {2, 3});
         },
         [](Board& b) {
             // Reopening reads the stored text, not the board, when that text was changed.
             b.dm().strToLoad = b.dm().strA;
             // Clearing and reopening share one frame, so they count as a single edit: one Undo
             // has to lead back to the three modules, not to an empty board.
             b.dm().DeleteAll();
             b.dm().OpenVersion();
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        if (c.before) c.before(b);
        b.s.step();
        const std::string before = b.text();
        c.edit(b);
        b.s.step();
        const std::string after = b.text();
        ASSERT_NE(after, before) << "the edit must change the board";
        const std::size_t states = b.history().states(1).size();
        b.send("Undo");
        EXPECT_EQ(b.text(), before);
        b.s.headless().stepFrames(3);
        EXPECT_EQ(b.text(), before) << "an undo is not itself recorded as an edit";
        EXPECT_EQ(b.history().states(1).size(), states);
        b.send("Redo");
        EXPECT_EQ(b.text(), after);
        b.send("Redo");  // nothing more to redo
        EXPECT_EQ(b.text(), after);
        b.s.step();
        b.send("Undo");
        b.s.step();
        EXPECT_EQ(b.text(), before) << "undo again after the redo";
        // The board is back at its three modules here, so with a budget of 8 the counter has to
        // read 5.
        EXPECT_EQ(b.s.levelUnits().currentUnits,
                  8 - static_cast<int>(b.s.scene().countWithTag(board::kTagUnit)))
            << "the budget counter follows the rebuilt board";
    }
}

TEST(EditHistory, UndoWalksBackThroughSeveralEditsAndANewEditDropsWhatCouldBeRedone) {
    Board b;
    std::vector<std::string> seen = {b.text()};
    turnLeft(b, 1);
    b.s.step();
    seen.push_back(b.text());
    // No step is needed before reading the text or making the next edit, since place runs on to
    // the frame that records it.
    place(b, {2, 5});
    seen.push_back(b.text());
    trash(b, 1);
    b.s.step();
    seen.push_back(b.text());
    EXPECT_EQ(b.history().states(1), seen);
    for (int i = 2; i >= 0; --i) {
        b.send("Undo");
        EXPECT_EQ(b.text(), seen[static_cast<std::size_t>(i)]);
    }
    b.send("Undo");
    EXPECT_EQ(b.text(), seen[0]) << "nothing before the board as the level opened";
    b.send("Redo");
    EXPECT_EQ(b.text(), seen[1]);
    b.s.scene().send(b.unit(2), "PhaseMode");
    b.s.step();
    b.send("Redo");
    EXPECT_NE(b.text(), seen[2]) << "a new edit after an undo ends the redo line";
    // Four states stood before the undos. With the board back at index 1, the new edit drops
    // indexes 2 and 3 and adds itself, which leaves the opened board, the turn and the mode
    // change.
    EXPECT_EQ(b.history().states(1).size(), 3u);
}

// The position within a history is kept per version as well as its states: A is left undone at a0,
// and after a visit to B it still shows a0 and can still redo to a1.
TEST(EditHistory, EachVersionKeepsItsOwnHistoryAcrossSwitches) {
    Board b;
    const std::string a0 = b.text();
    turnLeft(b, 1);
    b.s.step();
    const std::string a1 = b.text();
    b.dm().Save(2);  // open version B: empty
    b.s.step();
    EXPECT_EQ(b.text(), "");
    place(b, {2, 2});
    const std::string b1 = b.text();
    ASSERT_NE(b1, "");
    b.dm().Save(1);
    b.s.step();
    EXPECT_EQ(b.text(), a1);
    b.send("Undo");
    EXPECT_EQ(b.text(), a0);
    b.dm().Save(2);
    b.s.step();
    EXPECT_EQ(b.text(), b1);
    b.send("Undo");
    EXPECT_EQ(b.text(), "") << "B's own past";
    b.send("Undo");
    EXPECT_EQ(b.text(), "");
    b.send("Redo");
    EXPECT_EQ(b.text(), b1);
    b.dm().Save(1);
    b.s.step();
    EXPECT_EQ(b.text(), a0) << "A comes back as it was left, undone";
    b.send("Redo");
    EXPECT_EQ(b.text(), a1);
}

// No frame passes between the turn and the switch, so the change has not been picked up in the
// usual way when version 2 opens. It must still be filed under version 1, neither lost nor
// credited to the version being opened.
TEST(EditHistory, AnEditSwitchedAwayFromBeforeItWasSeenStillBelongsToItsVersion) {
    Board b;
    const std::string a0 = b.text();
    turnLeft(b, 1);
    const std::string a1 = b.text();
    b.dm().Save(2);  // in the same frame as the edit
    b.s.step();
    b.dm().Save(1);
    b.s.step();
    EXPECT_EQ(b.history().states(1), (std::vector<std::string>{a0, a1}));
    b.send("Undo");
    EXPECT_EQ(b.text(), a0);
}

TEST(EditHistory, RefusedDuringARunAndWhileThePointerIsHeld) {
    Board b;
    turnLeft(b, 1);
    b.s.step();
    const std::string edited = b.text();
    b.send("Play");
    b.s.headless().stepFrames(30);
    ASSERT_TRUE(runState(b.s.world()).onTest);
    MessageTap tap(b.s.scene());
    b.send("Undo");
    b.s.headless().stepFrames(5);
    EXPECT_EQ(b.text(), edited);
    b.send("Stop");
    ASSERT_GE(stepUntil(
                  b.s, [&] { return !runState(b.s.world()).onTest; }, 2000),
              0);
    EXPECT_EQ(b.text(), edited) << "the run left the arrangement as it was";
    EXPECT_EQ(std::count(tap.names("SoundManager").begin(), tap.names("SoundManager").end(),
                         "PartChangePlay"),
              0);
    b.s.step();
    EXPECT_EQ(b.history().states(1).size(), 2u) << "the run recorded nothing";

    const long long now = b.s.world().frameCount();
    b.s.headless().add({now, PointerEvent::Kind::Down, {1, 1}});
    b.s.step();
    b.send("Undo");
    EXPECT_EQ(b.text(), edited) << "no undo under a held pointer: a drag may be under way";
    b.s.headless().add({now + 1, PointerEvent::Kind::Up, {1, 1}});
    // Two frames are needed: the first takes the release, and the second is the first with the
    // pointer free, after which Undo is accepted again.
    b.s.headless().stepFrames(2);
    b.send("Undo");
    EXPECT_NE(b.text(), edited);
}

// A control that sends "Undo" on the press, as the dispatcher runs its commands.
struct UndoOnPress : Behaviour {
    void update() override {
        if (world().input().pointerWentDown) scene().send(gameObject(), "Undo");
    }
};

// Marks the limit of the refusal under a held pointer. Here Undo arrives during the very frame of
// the press and has to work, whereas the test above sends it after that frame has ended, with the
// pointer still down, and is refused.
TEST(EditHistory, AnUndoControlWorksOnThePressThatTapsIt) {
    Board b;
    turnLeft(b, 3);
    b.s.step();
    b.cam().add<UndoOnPress>();
    b.s.headless().add({b.s.world().frameCount(), PointerEvent::Kind::Down, {1, 1}});
    b.s.step();
    EXPECT_EQ(b.text(), kBase);
}

// Play arrives before a frame has seen the turn, and nothing is recorded during a run. The turn
// must appear once the run is over, as exactly one state after the opened board, with no
// arrangement from the run itself in between.
TEST(EditHistory, AnEditMadeAsARunStartsIsRecordedOnceTheBoardIsBack) {
    Board b;
    turnLeft(b, 2);
    const std::string edited = b.text();
    b.send("Play");  // before any frame saw the edit
    b.s.headless().stepFrames(40);
    b.send("Stop");
    ASSERT_GE(stepUntil(
                  b.s, [&] { return !runState(b.s.world()).onTest; }, 2000),
              0);
    b.s.step();
    ASSERT_EQ(b.history().states(1).size(), 2u);
    EXPECT_EQ(b.history().states(1).back(), edited);
}

TEST(EditHistory, OpeningTheLevelAgainStartsANewHistory) {
    Board b;
    turnLeft(b, 1);
    b.s.step();
    ASSERT_EQ(b.history().states(1).size(), 2u);
    // The same session opens the level a second time, so the turned state from the first opening
    // must be gone, and Undo has nothing to go back to.
    b.s.openLevel(board(), kBase);
    b.s.step();
    EXPECT_EQ(b.history().states(1), std::vector<std::string>{kBase});
    b.send("Undo");
    EXPECT_EQ(b.text(), kBase);
}

}  // namespace
