/*
 * Checks replay scripts from their text to their result. parseReplayScript turns text into
 * commands or one error naming the line; runReplay resolves a target against the scene as it is
 * when the command runs, feeds the input and counts frames at 60 a second; replayJson describes
 * the end state. The tests that play use a fresh Shuttle, a level 47 game without its tutorial.
 * Expected frame counts are often written as sums, one term for a command: a tap takes 2, a key 1,
 * a drag its moves plus a press and a release.
 */
#include "tools/replay.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "board/cell_state.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "platform/memory_settings_store.hpp"
#include "presentation/screen_fit.hpp"
#include "replay_support.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

using Op = ReplayCommand::Op;
using TK = ReplayTarget::Kind;

TEST(ReplayScript, ReadsEveryCommandWithItsLineAndDefaults) {
    const std::string text =
        "# a comment line\n"
        "wait 1.5\n"
        "\n"
        "tap @Play1_icon   # after a command\n"
        "press cell:2,-1\r\n"
        "move world:6.5,10\n"
        "release screen:270,480\n"
        "drag @order:2 cell:3,6\n"
        "drag @level:12 world:-1,2.25 2\n"
        "\tkey Ctrl+Shift+Z\n"
        "key shift+ctrl+c\n"
        "key ]\n"
        "shot built-machine.1\n"
        "tap @Сombiner_icon";
    const ParsedReplay p = parseReplayScript(text);
    ASSERT_FALSE(p.error) << p.error->text();
    const auto& c = p.script.commands;
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].op, Op::Wait);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_FLOAT_EQ(c[0].seconds, 1.5f);
    EXPECT_EQ(c[1].op, Op::Tap);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_EQ(c[1].a.kind, TK::Object);
    EXPECT_EQ(c[1].a.name, "Play1_icon");
    EXPECT_EQ(c[2].op, Op::Press);
    EXPECT_EQ(c[2].a.kind, TK::Cell);
    EXPECT_EQ(c[2].a.k, 2);
    EXPECT_EQ(c[2].a.j, -1);
    EXPECT_EQ(c[3].op, Op::Move);
    EXPECT_EQ(c[3].a.kind, TK::World);
    EXPECT_FLOAT_EQ(c[3].a.point.x, 6.5f);
    EXPECT_EQ(c[4].op, Op::Release);
    EXPECT_EQ(c[4].a.kind, TK::Screen);
    EXPECT_FLOAT_EQ(c[4].a.point.y, 480);
    EXPECT_EQ(c[5].op, Op::Drag);
    EXPECT_EQ(c[5].a.kind, TK::Order);
    EXPECT_EQ(c[5].a.number, 2);
    EXPECT_FLOAT_EQ(c[5].seconds, kDefaultDragSeconds);
    EXPECT_EQ(c[6].a.kind, TK::Level);
    EXPECT_EQ(c[6].a.number, 12);
    EXPECT_FLOAT_EQ(c[6].b.point.y, 2.25f);
    EXPECT_FLOAT_EQ(c[6].seconds, 2);
    EXPECT_EQ(c[7].key, Key::Z);
    // Modifiers may come in either order and letter case: 'Ctrl+Shift' here and 'shift+ctrl' below
    // give the same KeyMods.
    EXPECT_EQ(c[7].mods, (KeyMods{true, true}));
    EXPECT_EQ(c[8].key, Key::C);
    EXPECT_EQ(c[8].mods, (KeyMods{true, true}));
    EXPECT_EQ(c[9].key, Key::RightBracket);
    EXPECT_EQ(c[9].mods, KeyMods{});
    EXPECT_EQ(c[10].op, Op::Shot);
    EXPECT_EQ(c[10].name, "built-machine.1");
    // The first letter looks like a Latin C but is another character, and it must survive
    // unchanged or the object would not be found by this name.
    EXPECT_EQ(c[11].a.name, "Сombiner_icon") << "names are taken byte for byte";
}

TEST(ReplayScript, ABadLineStopsTheScriptAndIsNamed) {
    struct Case {
        std::string line;
        const char* says;
    };
    // Covers wrong counts, values and spellings. nan, inf and 1e9 matter because C's own number
    // parsing accepts them, while a wait must be a finite time within bounds. 61 is one past the
    // drag's limit of 60, and the last name is one character over kMaxShotName.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "'wait' takes 1 argument, found 0"},
        {"wait 1 2", "'wait' takes 1 argument, found 2"},
        {"wait -1", "not a number of seconds"},
        {"wait nan", "not a number of seconds"},
        {"wait inf", "not a number of seconds"},
        {"wait 1e9", "not a number of seconds"},
        {"wait 1s", "not a number of seconds"},
        {"wait +1", "not a number of seconds"},
        {"tap", "'tap' takes 1 argument"},
        {"tap Play1_icon", "bad target 'Play1_icon'"},
        {"tap @", "no object name after '@'"},
        {"tap @order:0", "whole number from 1 to 9999"},
        {"tap @order:two", "whole number from 1 to 9999"},
        {"tap @level:", "whole number from 1 to 9999"},
        {"tap cell:1", "two whole numbers"},
        {"tap cell:1,2.5", "two whole numbers"},
        {"tap cell:1,99999", "two whole numbers"},
        {"tap world:1,nan", "two numbers"},
        {"tap world:1e6,0", "two numbers"},
        {"tap screen:,", "two numbers"},
        {"drag @order:1", "'drag' takes 2 or 3 arguments, found 1"},
        {"drag @order:1 cell:1,1 0.3 x", "'drag' takes 2 or 3 arguments, found 4"},
        {"drag @order:1 cell:1,1 61", "seconds from 0 to 60"},
        {"key", "'key' takes 1 argument"},
        {"key Tab", "unknown key 'Tab'"},
        {"key Ctrl+", "unknown key ''"},
        {"key Alt+Z", "unknown modifier 'Alt'"},
        {"key Ctrl+Ctrl+Z", "unknown modifier 'Ctrl'"},
        {"shot", "'shot' takes 1 argument"},
        {"shot ../escape", "a shot name is"},
        {"shot .hidden", "a shot name is"},
        {"shot a/b", "a shot name is"},
        {"shot " + std::string(kMaxShotName + 1, 'a'), "a shot name is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is put third, after a good command and a comment, so the number must count
        // lines of text and not commands.
        const ParsedReplay p = parseReplayScript("wait 0\n# fine so far\n" + c.line + "\nwait 1\n");
        ASSERT_TRUE(p.error);
        EXPECT_EQ(p.error->line, 3);
        EXPECT_NE(p.error->text().find(c.says), std::string::npos) << p.error->text();
        EXPECT_EQ(p.error->text().rfind("line 3: ", 0), 0u);
        EXPECT_TRUE(p.script.commands.empty()) << "a script with a bad line runs nothing";
    }
}

TEST(ReplayTargets, ResolveToScreenPointsOfWhatIsThereNow) {
    Shuttle g;
    g.s.step();
    const Camera& cam = g.s.world().camera();
    struct Case {
        const char* target;
        Vec2 world;
    };
    // The expected points are in world units and go through the same camera below, so the check
    // does not depend on its scale. Order 1 stands on cell 2,6, so those two targets must give the
    // same point.
    const Case found[] = {
        {"@order:4", at(0, 7)},       {"@order:1", at(2, 6)},     {"cell:2,6", {6, 10.59f}},
        {"world:1.5,-2", {1.5f, -2}}, {"@Phase1", {3.2f, 1.45f}},
    };
    for (const Case& c : found) {
        SCOPED_TRACE(c.target);
        std::string why;
        const auto t = parseReplayTarget(c.target, &why);
        ASSERT_TRUE(t) << why;
        const auto p = resolveReplayTarget(g.s.world(), *t, &why);
        ASSERT_TRUE(p) << why;
        const Vec2 expected = cam.worldToScreen(c.world);
        EXPECT_NEAR(p->x, expected.x, 0.01f);
        EXPECT_NEAR(p->y, expected.y, 0.01f);
    }
    const auto screen = resolveReplayTarget(g.s.world(), *parseReplayTarget("screen:12,34"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(*screen, (Vec2{12, 34}));

    // The level has five modules, so order 6 is the first that is missing.
    const std::pair<const char*, const char*> missing[] = {
        {"@order:6", "no module with order number 6"},
        {"@Nothing", "no active object named 'Nothing'"},
        {"@Phase2", "no active object named 'Phase2'"},  // exists, but is not shown
        {"@level:3", "no level button of level 3 is shown"},
    };
    for (const auto& [target, says] : missing) {
        std::string why;
        EXPECT_FALSE(resolveReplayTarget(g.s.world(), *parseReplayTarget(target), &why)) << target;
        EXPECT_EQ(why, says);
    }
    // Level buttons go by their level number.
    GameObject& button = g.s.scene().instantiate(
        Template{"3", [](GameObject& o) { o.setTag("LevelButton"); }}, {2.5f, -50, 0});
    // The same target failed above. It is found now because the lookup reads the scene anew, by
    // the button's tag and name.
    const auto b = resolveReplayTarget(g.s.world(), *parseReplayTarget("@level:3"));
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, cam.worldToScreen(button.position().xy()));
}

TEST(Replay, ADragOnLevel47MovesTheModuleToTheCellItIsReleasedOn) {
    Shuttle g;
    addStandIns(g.s);
    const std::string before = g.board();
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    const ReplayResult r =
        runReplay(g.s, input,
                  script(std::string(kSettle) + "tap cell:3,6\n"  // a free cell: nothing happens
                                                "drag @order:4 cell:0,8\n"
                                                "wait 0.5\n"));
    ASSERT_FALSE(r.error) << r.error->text();
    // Settling takes 3 s or 180 frames, the tap 2, the drag a press, 18 moves for the default time
    // and a release, and the wait 30: 232 in all.
    EXPECT_EQ(r.frames, 180 + 2 + (1 + 18 + 1) + 30);
    GameObject* moved = objectAt(g.s.scene(), board::kTagUnit, at(0, 8));
    ASSERT_NE(moved, nullptr) << g.board();
    EXPECT_EQ(moved->get<Flag>()->counter, 4);
    // With the old cell empty and the count still five, the module has moved and was not copied.
    EXPECT_EQ(objectAt(g.s.scene(), board::kTagUnit, at(0, 7)), nullptr);
    EXPECT_NE(g.board(), before);
    EXPECT_EQ(g.s.scene().countWithTag(board::kTagUnit), 5u);
}

TEST(Replay, KeysRunAndStopTheMachineWithTheirSoundsInOrder) {
    Shuttle g;
    addStandIns(g.s);
    const std::string before = g.board();
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    ReplayResult r = runReplay(g.s, input, script(std::string(kSettle) + "key Space\nwait 2\n"));
    ASSERT_FALSE(r.error) << r.error->text();
    EXPECT_TRUE(runState(g.s.world()).onTest);
    const nlohmann::json mid = nlohmann::json::parse(replayJson(g.s, r));
    EXPECT_EQ(mid["onTest"], true);
    EXPECT_EQ(mid["view"], "Game");
    EXPECT_EQ(mid["level"], 47);
    EXPECT_EQ(mid["board"], before) << "the board string is the arrangement, not the run";
    // Goes on in the same session with the machine running. r is replaced, so its sounds and
    // frames cover the second script alone.
    r = runReplay(g.s, input, script("key Escape\nwait 3\n"));
    ASSERT_FALSE(r.error) << r.error->text();
    EXPECT_FALSE(runState(g.s.world()).onTest);
    EXPECT_EQ(g.board(), before);
    const auto& sounds = r.sounds;
    const auto stop = std::find(sounds.begin(), sounds.end(), "StopButtonPlay");
    EXPECT_NE(stop, sounds.end());
    const nlohmann::json end = nlohmann::json::parse(replayJson(g.s, r));
    for (const char* field :
         {"view", "level", "board", "onTest", "complete", "error", "frames", "sounds", "shots"})
        EXPECT_TRUE(end.contains(field)) << field;
    EXPECT_EQ(end["frames"], 1 + 180);  // this replay's frames only
    EXPECT_TRUE(end["stopped"].is_null());
}

// What the game sees of the pointer, frame by frame.
struct PointerLog : Behaviour {
    std::vector<std::string>* out = nullptr;
    void update() override {
        const Input& in = world().input();
        std::ostringstream s;
        // A press or release is tested before the held state, so a frame that starts a press reads
        // 'down' and not 'held'.
        s << (in.pointerWentDown ? "down "
              : in.pointerWentUp ? "up "
              : in.pointerIsDown ? "held "
                                 : "free ")
          << in.pointerScreen.x << "," << in.pointerScreen.y;
        for (std::size_t k = 0; k < kKeyCount; ++k)
            if (in.keyWentDown[k]) s << " +" << keyName(static_cast<Key>(k));
        out->push_back(s.str());
    }
};

TEST(Replay, EachCommandTakesItsFramesAndADragMovesEvenlyFromEndToEnd) {
    Shuttle g;
    std::vector<std::string> seen;
    g.s.scene().instantiate(
        Template{"log", [&seen](GameObject& o) { o.add<PointerLog>().out = &seen; }});
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    const ReplayResult r =
        runReplay(g.s, input,
                  script("tap screen:5,6\n"
                         "drag screen:0,30 screen:60,0 0.05\n"
                         "press screen:1,1\nmove screen:2,2\nrelease screen:3,3\n"
                         "key Space\nwait 0.034\n"));
    ASSERT_FALSE(r.error);
    // The drag lasts 0.05 s or 3 frames, so the pointer moves a third of the way each time: 0,30
    // to 20,20 to 40,10 to 60,0, with the release in a frame of its own. The last wait, 0.034 s,
    // comes to 2 frames. The pointer stays at 3,3 after the release.
    const std::vector<std::string> expected = {
        "down 5,6",        "up 5,6",  // tap
        "down 0,30",       "held 20,20", "held 40,10",
        "held 60,0",       "up 60,0",               // drag over 3 frames
        "down 1,1",        "held 2,2",   "up 3,3",  // press, move, release
        "free 3,3 +Space",                          // key
        "free 3,3",        "free 3,3",              // wait 2 frames
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(r.frames, static_cast<long long>(expected.size()));
}

TEST(Replay, AMissingTargetStopsTheReplayAtItsLineAfterTheFramesBefore) {
    Shuttle g;
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    const ReplayResult r = runReplay(g.s, input, script("wait 0.5\n\ntap @order:9\nwait 5\n"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text(), "line 3: no module with order number 9");
    // The first wait's 30 frames stay played; the failed tap adds none and the last wait does not
    // run.
    EXPECT_EQ(r.frames, 30);
    const nlohmann::json j = nlohmann::json::parse(replayJson(g.s, r));
    EXPECT_EQ(j["stopped"], "line 3: no module with order number 9");
}

// A player cannot touch past the screen's edge, so neither can a script: a drag that ends there
// and a tap on an object lying off screen both stop, and nothing is pressed.
TEST(Replay, ATargetOffTheScreenStopsTheReplayBeforeAnyPress) {
    // The screen is 540 wide, so x = 540 is the first column outside it. In the drag the start is
    // good and the end is not: both have to be checked before the press.
    for (const char* line :
         {"tap world:1000,0", "drag @order:1 screen:-1,100", "press screen:540,5"}) {
        Shuttle g;
        HeadlessReplayInput input(g.s.headless(), g.s.world());
        const ReplayResult r = runReplay(g.s, input, script(std::string(line) + "\n"));
        ASSERT_TRUE(r.error) << line;
        EXPECT_NE(r.error->text().find("line 1: the target is off the screen"), std::string::npos)
            << r.error->text();
        EXPECT_EQ(r.frames, 0) << line;
    }
}

TEST(Replay, AScriptLongerThanTheLimitStops) {
    Shuttle g;
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    ReplayOptions o;
    o.maxFrames = 100;
    const ReplayResult r = runReplay(g.s, input, script("wait 1\nwait 1\n"), o);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 2);
    EXPECT_EQ(r.frames, 100);
}

// Stands in for the picture writer: it keeps the path and screen width it is given and writes no
// file. With fail set it reports an error the way a full disk would.
struct RecordingShots : ShotWriter {
    std::vector<std::string> paths;
    std::vector<int> widths;
    bool fail = false;
    bool write(const Scene&, const Camera& c, const std::string& path,
               std::string* error) override {
        if (fail) {
            *error = "disk full";
            return false;
        }
        paths.push_back(path);
        widths.push_back(c.screenWidth);
        return true;
    }
};

TEST(Replay, ShotsAreWrittenIntoTheFolderAndAFailedOneStopsTheReplay) {
    Shuttle g;
    HeadlessReplayInput input(g.s.headless(), g.s.world());
    RecordingShots shots;
    ReplayOptions o;
    ReplayResult r = runReplay(g.s, input, script("shot empty\n"), o);
    EXPECT_TRUE(r.shots.empty()) << "no folder: no pictures, and no complaint";
    o.shots = &shots;
    o.shotDir = "out";
    r = runReplay(g.s, input, script("shot first\nwait 0.1\nshot second\n"), o);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.shots, (std::vector<std::string>{"out/first.png", "out/second.png"}));
    EXPECT_EQ(shots.paths, r.shots);
    EXPECT_EQ(shots.widths, (std::vector<int>{540, 540}));
    // The options still hold the same writer, so the next shot is refused; its reason ends up in
    // the replay's error behind the line and path.
    shots.fail = true;
    r = runReplay(g.s, input, script("wait 0\nshot third\n"), o);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text(), "line 2: cannot write the shot out/third.png: disk full");
}

TEST(Replay, ViewNamesFollowTheBandTheCameraIsOn) {
    Camera c;
    // The position's y alone is changed, so the height decides the view. The last two values close
    // in on the border between LevelSelect and MainMenu, which lies between -60 and -70.
    const std::pair<float, const char*> cases[] = {{-80.4f, "MainMenu"}, {-50.4f, "LevelSelect"},
                                                   {10.6f, "Game"},      {41.0f, "Window"},
                                                   {-60, "LevelSelect"}, {-70, "MainMenu"}};
    for (const auto& [y, name] : cases) {
        c.position.y = y;
        EXPECT_EQ(viewName(c), name) << y;
    }
}

}  // namespace
