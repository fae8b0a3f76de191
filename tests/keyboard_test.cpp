/*
 * Tests the keyboard shortcuts of the level editor in a full game session. A helper opens a small
 * board with two pieces, presses a key on the next frame and returns the messages that reached the
 * main camera, so a test can check which control a key stands for. Other tests look at the results
 * instead: the board's solution string, the clipboard, the message label or the window state.
 */
#include "editing/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/flag.hpp"
#include "persistence/data_manager.hpp"
#include "platform/clipboard.hpp"
#include "platform/message_tap.hpp"
#include "platform/render_components.hpp"
#include "platform/window_control.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// The free cells are in columns 1 and 2 only, which is why the paste tests can use {4, 4} as a
// cell that does not exist.
LevelDescription board() {
    LevelDescription d = smallBoard({{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}}, {5, 2},
                                    sides({1}), {5, 5}, sides({1}));
    d.LUnits = 6;
    return d;
}

// Two entries joined by "*", on cells {1, 2} and {1, 3}. Tests compare this text directly with
// what the board writes out, so it must be spelled exactly as the board would write it.
const std::string kBase = pushPull(0, 1, true, 1, {1, 2}) + "*" + pushPull(60, 2, false, 2, {1, 3});

struct Game {
    GameSession s;
    // Runs one frame after opening the level, before any key is pressed.
    Game() {
        s.openLevel(board(), kBase);
        s.step();
    }
    GameObject& cam() { return *s.scene().findWithTag(board::kTagMainCamera); }
    Keyboard& keys() { return *cam().get<Keyboard>(); }
    std::string text() { return s.dataManager().boardSolutionString(); }
    // Presses the key on the next frame and returns what reached the main camera: "Press X"
    // for control presses, the message name for the rest.
    std::vector<std::string> key(Key k, KeyMods mods = {}) {
        // The tap must exist before the step to catch that frame's messages. It is local, so each
        // call returns the messages of its own key press alone.
        MessageTap tap(s.scene());
        // Frames count from 0, so the current count is the number of the frame that the next step
        // runs.
        s.headless().key(s.world().frameCount(), k, mods);
        s.step();
        std::vector<std::string> out;
        for (const SentMessage& m : tap.sent()) {
            // Drops messages to other objects, and RecordEdit, which would otherwise hide whether
            // a key did anything of its own.
            if (m.targetName != board::kMainCameraName || m.message == "RecordEdit") continue;
            if (m.message == "Press")
                out.push_back("Press " + argText(m.arg));
            else if (m.message == "Undo" || m.message == "Redo")
                out.push_back(m.message);
        }
        return out;
    }
    // A missing label gives its own text, so it cannot be mistaken for a label whose message has
    // been cleared.
    std::string shown() {
        GameObject* o = s.scene().find("ShareMessage");
        return o ? o->get<TextLabel>()->text : "(no label)";
    }
};

using Sends = std::vector<std::string>;

TEST(Keyboard, EachKeyPressesItsControlOnTheMainCamera) {
    struct Case {
        Key key;
        KeyMods mods;
        Sends expected;
    };
    // An empty expected list means that the key must send nothing. Shift makes no difference to Q,
    // while Ctrl stops Space from playing and the letters Z, Y and C do nothing without Ctrl.
    const Case cases[] = {
        {Key::Space, {}, {"Press Play1_icon"}},
        {Key::F, {}, {"Press Play2_icon"}},
        {Key::S, {}, {"Press StepPlay_icon"}},
        {Key::Escape, {}, {"Press Stop_icon"}},
        {Key::Q, {}, {"Press RotateLeft_icon"}},
        {Key::E, {}, {"Press RotateRight_icon"}},
        {Key::X, {}, {"Press RP_icon"}},
        {Key::P, {}, {"Press PhaseModeP1P2"}},
        {Key::LeftBracket, {}, {"Press OrderDown_icon"}},
        {Key::RightBracket, {}, {"Press OrderUp_icon"}},
        {Key::Delete, {}, {"Press Trash_icon"}},
        {Key::Num1, {}, {"Press OpenA"}},
        {Key::Num2, {}, {"Press OpenB"}},
        {Key::Q, {.shift = true}, {"Press RotateLeft_icon"}},
        {Key::Z, {.ctrl = true}, {"Undo"}},
        {Key::Z, {.ctrl = true, .shift = true}, {"Redo"}},
        {Key::Y, {.ctrl = true}, {"Redo"}},
        {Key::C, {.ctrl = true}, {"Press CopyPaste"}},  // nothing copied yet: copies
        {Key::V, {.ctrl = true}, {}},                   // nothing to paste
        {Key::Z, {}, {}},
        {Key::Y, {}, {}},
        {Key::C, {}, {}},
        {Key::Space, {.ctrl = true}, {}},
        {Key::Return, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh session for each case, so that a started run or a filled copy buffer cannot
        // change what the next key does.
        Game g;
        EXPECT_EQ(g.key(c.key, c.mods), c.expected)
            << (c.mods.ctrl ? "Ctrl+" : "") << (c.mods.shift ? "Shift+" : "") << keyName(c.key);
    }
}

TEST(Keyboard, CopyAndPasteKeysEachDoOnlyTheirHalfOfTheControl) {
    Game g;
    // Filling the buffer directly puts the shared control in its paste state. Both keys then swap
    // roles compared with the empty buffer: Ctrl+C sends nothing and Ctrl+V presses the control.
    g.s.dataManager().copyBuffer = kBase;  // copied
    EXPECT_EQ(g.key(Key::C, {.ctrl = true}), Sends{});
    EXPECT_EQ(g.key(Key::V, {.ctrl = true}), Sends{"Press CopyPaste"});
}

TEST(Keyboard, EscapeClosesTheOpenWindowBeforeItStopsARun) {
    Game g;
    // An active object with this name is all the Escape key needs to take a window for open.
    GameObject& close = g.s.scene().instantiate(Template{"CloseOptions", [](GameObject&) {}});
    EXPECT_EQ(g.key(Key::Escape), Sends{"Press CloseOptions"});
    g.s.scene().instantiate(Template{"CloseTip", [](GameObject&) {}});
    // Both close buttons exist at this point, and CloseTip is chosen over CloseOptions.
    EXPECT_EQ(g.key(Key::Escape), Sends{"Press CloseTip"});
    g.s.scene().destroy(*g.s.scene().find("CloseTip"));
    close.setActive(false);  // a window that is not shown is not open
    g.s.step();
    EXPECT_EQ(g.key(Key::Escape), Sends{"Press Stop_icon"});
}

TEST(Keyboard, KeysAreOffWhileTheButtonDispatcherIsOff) {
    Game g;
    std::vector<std::string> heard;
    // The spy listens for Press on the main camera and so plays the part of the button dispatcher;
    // the keys are expected to follow its enabled state.
    auto& dispatcher = g.cam().add<Spy>(std::vector<std::string>{"Press"},
                                        [&](const std::string& n) { heard.push_back(n); });
    EXPECT_EQ(g.key(Key::Space), Sends{"Press Play1_icon"});
    EXPECT_EQ(heard.size(), 1u);
    dispatcher.setEnabled(false);  // as the fader, the tally and the tutorials switch it off
    EXPECT_EQ(g.key(Key::Space), Sends{});
    // Undo is not a Press message, yet it has to stay silent too: the whole keyboard is off, not
    // just the control presses.
    EXPECT_EQ(g.key(Key::Z, {.ctrl = true}), Sends{});
    EXPECT_EQ(g.key(Key::Delete), Sends{});
}

TEST(Keyboard, UndoAndRedoKeysReachTheHistory) {
    Game g;
    GameObject* first = objectAt(g.s.scene(), board::kTagUnit, at(1, 2));
    ASSERT_NE(first, nullptr);
    // Changes one piece directly, without the keyboard, so that the history has an edit to take
    // back.
    g.s.scene().send(*first, "PhaseMode");
    g.s.step();
    const std::string edited = g.text();
    g.key(Key::Z, {.ctrl = true});
    EXPECT_EQ(g.text(), kBase);
    g.key(Key::Y, {.ctrl = true});
    EXPECT_EQ(g.text(), edited);
    // The second round checks the other redo shortcut, Ctrl+Shift+Z, from the same undone state.
    g.key(Key::Z, {.ctrl = true});
    g.key(Key::Z, {.ctrl = true, .shift = true});
    EXPECT_EQ(g.text(), edited);
}

TEST(Keyboard, ShareCopyPutsTheBoardsSolutionStringOnTheClipboard) {
    Game g;
    g.key(Key::C, {.ctrl = true, .shift = true});
    EXPECT_EQ(clipboard(g.s.world()).text(), kBase);
    EXPECT_EQ(g.shown(), "Copied 2 pieces to the clipboard");
    EXPECT_EQ(g.s.dataManager().copyBuffer, "") << "sharing is not the copy between versions";
}

TEST(Keyboard, SharePasteRebuildsTheBoardSkipsWhatItCannotReadAndSaysHowMany) {
    struct Case {
        const char* name;
        std::string clipboard;
        std::string board;  // expected afterwards
        std::string message;
    };
    // Placed on {2, 3}, which kBase leaves empty, so a board equal to this text also shows that
    // the two old pieces are gone.
    const std::string one = pushPull(120, 1, false, 3, {2, 3});
    // In the second case the text splits at "*" into four entries: the good one, one with "abc"
    // where a number belongs, the unknown kind Gear, and one on the missing cell {4, 4}. One piece
    // is placed and three are skipped. The last three cases must leave the board at kBase, and the
    // too-long text is just one character over the limit.
    const Case cases[] = {
        {"a clean board, with the newline a copy often ends with", "  " + one + "\n", one,
         "Pasted 1 piece from the clipboard"},
        {"malformed and unplaceable entries",
         one + "*PushPull;abc;2;True;1;6;9*Gear;0;1*" + pushPull(0, 2, true, 1, {4, 4}), one,
         "Pasted 1 piece from the clipboard; skipped 3 entries"},
        {"one entry on a cell that is not there", one + "*" + pushPull(0, 2, true, 1, {4, 4}), one,
         "Pasted 1 piece from the clipboard; skipped 1 entry"},
        {"nothing readable", "PushPull;1;2*hello", kBase,
         "Nothing pasted: 2 entries could not be read"},
        {"an empty clipboard", " \n", kBase, "The clipboard holds no board"},
        {"too long", std::string(Keyboard::kMaxClipboardText + 1, '*'), kBase,
         "The clipboard text is too long for a board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        clipboard(g.s.world()).setText(c.clipboard);
        g.key(Key::V, {.ctrl = true, .shift = true});
        EXPECT_EQ(g.text(), c.board);
        EXPECT_EQ(g.shown(), c.message);
        EXPECT_EQ(g.keys().lastMessage(), c.message);
    }
}

TEST(Keyboard, ASharedPasteIsAnEditTheHistoryCanUndoAndIsRefusedDuringARun) {
    Game g;
    const std::string one = pushPull(0, 1, true, 1, {2, 2});
    clipboard(g.s.world()).setText(one);
    g.key(Key::V, {.ctrl = true, .shift = true});
    ASSERT_EQ(g.text(), one);
    g.s.step();
    g.key(Key::Z, {.ctrl = true});
    // A single undo brings back the whole earlier board, so the paste counts as one edit however
    // many pieces it removed or placed.
    EXPECT_EQ(g.text(), kBase);

    g.s.send("Play");
    g.s.headless().stepFrames(10);
    ASSERT_TRUE(runState(g.s.world()).onTest);
    // The clipboard still holds a board of one piece while kBase has two, so a paste that went
    // through would change this count.
    const std::size_t units = g.s.scene().countWithTag(board::kTagUnit);
    g.key(Key::V, {.ctrl = true, .shift = true});
    EXPECT_EQ(g.s.scene().countWithTag(board::kTagUnit), units);
    EXPECT_EQ(g.shown(), "Stop the run to paste a board");
}

TEST(Keyboard, TheMessageGoesAfterAFewSeconds) {
    Game g;
    g.key(Key::C, {.ctrl = true, .shift = true});
    ASSERT_NE(g.shown(), "");
    // At four times the speed, a message timed in game time would be gone after a quarter of its
    // frames.
    g.s.world().time().setTimeScale(4);  // fast play does not shorten it
    // Stops 5 frames short of the message's life at 60 frames a second; the 10 frames below then
    // end 5 past it.
    g.s.headless().stepFrames(static_cast<int>(g.keys().messageSeconds * 60) - 5);
    EXPECT_NE(g.shown(), "");
    g.s.headless().stepFrames(10);
    EXPECT_EQ(g.shown(), "");
}

// Remembers the state and counts the calls, so a test can tell one switch per key press from
// several that cancel out.
struct FakeWindow : WindowControl {
    bool on = false;
    int calls = 0;
    bool fullscreen() const override { return on; }
    void setFullscreen(bool v) override {
        on = v;
        ++calls;
    }
};

TEST(Keyboard, F11SwitchesTheWindowToFullscreenAndBack) {
    Game g;
    g.key(Key::F11);  // no window: nothing to do, nothing breaks
    FakeWindow w;
    setWindowControl(g.s.world(), &w);
    g.key(Key::F11);
    EXPECT_TRUE(w.on);
    g.key(Key::F11);
    EXPECT_FALSE(w.on);
    EXPECT_EQ(w.calls, 2);
    // The world was given a pointer to w, which is destroyed before the session because it was
    // declared later, so the pointer is cleared first.
    setWindowControl(g.s.world(), nullptr);
}

}  // namespace
