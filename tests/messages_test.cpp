/*
 * Tests how named messages travel from a scene to the components that handle them. A send names a
 * game object and a message, the component's MessageTable maps that name to handlers, and a
 * MessageTap records the sends made while it is attached. The small components defined first
 * append to a log owned by the test, so handler order can be read as a list of strings. One test
 * apart covers ComponentRef, and the last drives whole game sessions and compares their unanswered
 * sends with kNotYetAnswered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "persistence/data_manager.hpp"
#include "platform/component_ref.hpp"
#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/message_tap.hpp"
#include "platform/render_components.hpp"
#include "scene/level_run.hpp"
#include "scene/unanswered_messages.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// The handlers write through log, so it must be set before the first send; the tests do this in
// the Template's build function. The vector belongs to the test and must outlive the component's
// last message.
struct Base : Behaviour {
    std::vector<std::string>* log = nullptr;
    const MessageTable* messages() const override {
        static const MessageTable table = MessageTable::of<Base>(
            {{"Shared", &Base::Shared}, {"Value", &Base::Value}, {"Relay", &Base::Relay}});
        return &table;
    }
    void Shared() { log->push_back("base"); }
    void Value(int v) { log->push_back("value " + std::to_string(v)); }
    // Sends on to the object's children: nested sends must reach a tap after this one.
    void Relay() {
        for (GameObject* c : gameObject().children()) scene().send(*c, "Shared");
    }
};

struct Derived : Base {
    const MessageTable* messages() const override {
        // Base's table is passed as the parent, which makes Value and Relay available here too.
        // Shared stands in both tables, and a send then runs both handlers, the parent's first.
        static const MessageTable table = MessageTable::of<Derived>(
            {{"Shared", [](Derived& d) { d.log->push_back("derived"); }}, {"Own", &Derived::Own}},
            Base::messages());
        return &table;
    }
    void Own() { log->push_back("own"); }
};

// A long table whose names recur out of order, as a table built row by row may list them: each
// row logs its own place in the list.
struct Crowded : Behaviour {
    std::vector<std::string>* log = nullptr;
    const MessageTable* messages() const override {
        static const MessageTable table = [] {
            std::vector<MessageTable::Entry> entries;
            // Since row * 7 % 5 runs 0, 2, 4, 1, 3 and repeats, no two neighbouring rows share a
            // name, and each of the five names gets eight rows. Sorting by name without keeping
            // equal entries in order could therefore change what is logged.
            for (int row = 0; row < 40; ++row)
                entries.push_back({internName("Crowded" + std::to_string(row * 7 % 5)),
                                   [row](Behaviour& self, const Arg&) {
                                       // The cast holds because this table is returned by Crowded
                                       // alone.
                                       static_cast<Crowded&>(self).log->push_back(
                                           std::to_string(row));
                                   }});
            return MessageTable(nullptr, std::move(entries));
        }();
        return &table;
    }
};

// Redirects log output into lines for its own lifetime and admits Debug messages. Captures must be
// created and destroyed in nested order, since each one puts back the level and sink it found.
struct LogCapture {
    LogCapture() {
        previousLevel = setLogLevel(LogLevel::Debug);
        // The sink keeps a pointer to this object, so a capture must not be copied or moved while
        // installed.
        previousSink = setLogSink([this](std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() {
        setLogSink(previousSink);
        setLogLevel(previousLevel);
    }
    std::vector<std::string> lines;
    LogLevel previousLevel;
    LogSink previousSink;
};

}  // namespace

TEST(MessageTable, ADerivedTableRunsTheBaseHandlersFirstAndAddsItsOwn) {
    World w;
    std::vector<std::string> log;
    GameObject& o = w.scene().instantiate(
        Template{"o", [&log](GameObject& g) { g.add<Derived>().log = &log; }});
    w.scene().send(o, "Shared");
    w.scene().send(o, "Own");
    w.scene().send(o, "Value", 7);
    EXPECT_EQ(log, (std::vector<std::string>{"base", "derived", "own", "value 7"}));
    EXPECT_TRUE(w.scene().answers(o, "Own"));
    EXPECT_TRUE(w.scene().answers(o, "Value")) << "inherited from the base table";
    EXPECT_FALSE(w.scene().answers(o, "Missing"));
    EXPECT_EQ(o.get<Derived>()->messages()->names(),
              (std::vector<std::string>{"Shared", "Value", "Relay", "Own"}));
}

TEST(MessageTable, RowsOfOneNameRunInTheOrderListedHoweverLongTheTable) {
    World w;
    std::vector<std::string> log;
    GameObject& o = w.scene().instantiate(
        Template{"o", [&log](GameObject& g) { g.add<Crowded>().log = &log; }});
    for (int name = 0; name < 5; ++name) {
        log.clear();
        w.scene().send(o, "Crowded" + std::to_string(name));
        // Works out the expected rows from the same formula in ascending order: Crowded1, for
        // instance, must log 3, 8, 13 and so on up to 38.
        std::vector<std::string> listed;
        for (int row = 0; row < 40; ++row)
            if (row * 7 % 5 == name) listed.push_back(std::to_string(row));
        EXPECT_EQ(log, listed) << "Crowded" << name;
    }
}

TEST(MessageTable, AnUnansweredNameChangesNothingAndIsLoggedOnceAtDebugLevel) {
    World w;
    std::vector<std::string> log;
    GameObject& o =
        w.scene().instantiate(Template{"o", [&log](GameObject& g) { g.add<Base>().log = &log; }});
    {
        LogCapture capture;
        w.scene().send(o, "Shraed");
        w.scene().send(o, "Shraed");
        w.scene().send(o, "Shared");
        // Three sends give one line: the second Shraed is not logged again, and Shared has a
        // handler.
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_NE(capture.lines[0].find("\"Shraed\""), std::string::npos) << capture.lines[0];
    }
    EXPECT_EQ(log, (std::vector<std::string>{"base"}));
    EXPECT_EQ(w.scene().unansweredNames(), (std::vector<std::string>{"Shraed"}));

    LogCapture quiet;
    setLogLevel(LogLevel::Info);
    w.scene().send(o, "AnotherTypo");
    EXPECT_TRUE(quiet.lines.empty()) << "debug lines stay out of a player's terminal";
}

TEST(MessageTap, SeesSendsInOrderWithNestedSendsAfterTheirCauseAndOneEntryPerBroadcast) {
    World w;
    std::vector<std::string> log;
    GameObject& parent =
        w.scene().instantiate(Template{"parent", [&log](GameObject& g) {
                                           g.add<Base>().log = &log;
                                           GameObject& kid = g.scene().createChild(g, "kid");
                                           kid.add<Base>().log = &log;
                                           g.scene().createChild(g, "plain");  // answers nothing
                                       }});
    MessageTap tap(w.scene());
    w.scene().send(parent, "Relay");
    w.scene().broadcast(parent, "Own");
    w.scene().broadcast(parent, "Value", 3);
    std::vector<std::string> seen;
    for (const auto& m : tap.sent())
        seen.push_back(m.targetName + "." + m.message + (m.answered ? "" : " (unanswered)"));
    // Relay is recorded before the sends its handler makes. The broadcast of Own gets one
    // unanswered entry under the parent's name because neither Base object handles it, while Value
    // reaches two components and still gets a single entry.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"parent.Relay", "kid.Shared", "plain.Shared (unanswered)",
                                        "parent.Own (unanswered)", "parent.Value"}));
    EXPECT_EQ(argInt(tap.sent().back().arg), 3);
    EXPECT_EQ(tap.sent().back().kind, SentMessage::Kind::Broadcast);
    // Shared went unanswered before Own, so this order shows that the names come back sorted.
    // Shared is listed even though kid handled it: one target without a handler is enough.
    EXPECT_EQ(w.scene().unansweredNames(), (std::vector<std::string>{"Own", "Shared"}));
}

TEST(ComponentRef, GoesNullWhenItsObjectIsRemovedAndStaysNullWhenTheSlotIsReused) {
    World w;
    auto labelled = [](std::string text) {
        return Template{"l", [text](GameObject& g) { g.add<TextLabel>().text = text; }};
    };
    GameObject& first = w.scene().instantiate(labelled("first"));
    ComponentRef<TextLabel> ref = first.get<TextLabel>();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text, "first");
    w.scene().destroy(first);
    EXPECT_TRUE(ref) << "removal waits for the end of the frame";
    w.step(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    GameObject& second = w.scene().instantiate(labelled("second"));
    // With another index the next check would prove little: the reference must tell the new object
    // from the old one although both use the same slot.
    EXPECT_EQ(second.ref().index, ref.object().index) << "the test needs the slot to be reused";
    EXPECT_FALSE(ref) << "a reused slot is another object";
    EXPECT_FALSE(ComponentRef<TextLabel>(nullptr));
}

// Every name the game sends must reach something that answers it, except the few whose
// answering objects are still to come; and those few must really be unanswered, so the list
// cannot rot. Runs every reference solution of every level, then the edit, version and record
// commands a player uses around a run.
TEST(GameMessages, EveryNameSentIsAnsweredButTheListedFew) {
    // Pairs of receiver tag and message name; a set, because the same unanswered send can recur
    // across levels, speeds and frames.
    std::set<std::pair<std::string, std::string>> unanswered;
    MemorySettingsStore store;
    for (const auto& dir : {std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels",
                            std::filesystem::path(HEXMACHINA_TEST_DATA_DIR)}) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().extension() != ".json") continue;
            const LevelDescription level = loadLevelFile(e.path()).value();
            for (const auto& sol : level.solutions) {
                for (RunSpeed speed : {RunSpeed::Play, RunSpeed::Fast}) {
                    GameSession s({}, &store);
                    // The tap goes on before runLevel, so sends made while the level is being set
                    // up count too. The callback writes to unanswered, which outlives each
                    // session.
                    const int tap = s.scene().addTap([&](const SentMessage& m) {
                        if (!m.answered) unanswered.insert({m.targetTag, m.message});
                    });
                    runLevel(s, level, sol.text, speed, 120);
                    // The frames after this stop and after PlayStep let the resulting activity
                    // send its own messages before the next command.
                    s.send("Stop");
                    for (int i = 0; i < 120; ++i) s.step();
                    s.send("PlayStep");
                    for (int i = 0; i < 120; ++i) s.step();
                    s.send("Stop");
                    s.step();
                    DataManager& dm = s.dataManager();
                    dm.Save(2);
                    dm.CopyPaste();
                    dm.currentVersion = 2;
                    dm.OpenVersion();
                    dm.CopyPaste();
                    dm.DeleteAll();
                    dm.SaveLevel(sol.score.value_or(99));
                    s.step();
                    s.scene().removeTap(tap);
                }
            }
        }
    }
    {
        // The screens around the board: every view, window and menu control once.
        GameSession s({}, &store);
        const int tap = s.scene().addTap([&](const SentMessage& m) {
            if (!m.answered) unanswered.insert({m.targetTag, m.message});
        });
        s.step();
        s.showMainMenu();
        GameObject& cam = *s.scene().findWithTag(board::kTagMainCamera);
        // Presses a control by name through the main camera, then runs some frames so that its
        // effects can send their messages. The calls below depend on their order, as a Close or
        // Exit control follows the screen it leaves.
        auto press = [&](const char* control, int frames) {
            s.scene().send(cam, "Press", std::string(control));
            for (int i = 0; i < frames; ++i) s.step();
        };
        press("Leaderboard", 2);
        press("MoreGames", 2);
        press("Like", 2);
        press("mOptions", 2);
        press("CloudUpload", 2);
        press("ClosemOptions", 2);
        press("playButton1", 130);
        s.scene().send(*s.scene().findWithTag("PageView"), "GlideTo", 2);
        press("page", 40);
        press("ExitToMainMenu", 130);
        s.openLevel(1).value();
        for (const char* tip : {"Level26Tip", "UnitBTip", "MMTip", "SpeedPlayTip", "pModeTip"}) {
            press(tip, 2);
            press("CloseTip", 2);
        }
        s.scene().send(cam, "BackTutor");
        press("Options", 2);
        press("Exit", 130);
        s.scene().removeTap(tap);
    }
    // A mismatch has two readings: a pair found only in unanswered is a send that nothing handles,
    // and a pair found only in expected is now answered or no longer sent.
    std::set<std::pair<std::string, std::string>> expected;
    for (const auto& p : kNotYetAnswered)
        expected.insert({std::string(p.receiverTag), std::string(p.message)});
    EXPECT_EQ(unanswered, expected);
}
