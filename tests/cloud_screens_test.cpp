// The player's side of the cloud, played through taps on the real screens: the download
// button on both menus, the download panel with its four-second wait, the leaderboard window
// behind the fader, and two game instances syncing through one embedded store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "cloud_support.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "persistence/cloud_sync.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/leaderboard_window.hpp"
#include "persistence/level_button.hpp"
#include "persistence/progress.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/message_tap.hpp"
#include "platform/render_components.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "presentation/cam.hpp"
#include "presentation/cloud_download.hpp"
#include "redis_server.hpp"
#include "scene/band_kit.hpp"
#include "scene/palette.hpp"
#include "test_support.hpp"

namespace hm {
namespace {

using namespace hm::test;

// A view change: one second to black, one back, at 60 frames a second, and a little more.
constexpr int kFadeFrames = 130;
constexpr int kLevel = 12;
constexpr const char* kArrangement = "PushPull;0;1;True;1;6;10.59";

Device::CloudFactory memoryCloud(std::shared_ptr<MemoryCloudAccount> account) {
    return [account](MainThreadQueue& q) { return std::make_unique<MemoryCloudStore>(q, account); };
}

// One game instance on its main menu, driven by taps at the controls' centres.
struct Screens {
    explicit Screens(Device& device) : d(device) {
        d.frames();
        d.session->showMainMenu();
        d.frames(2);
    }
    Scene& scene() const { return d.session->scene(); }
    float cameraY() const { return d.session->world().camera().position.y; }
    GameObject* shown(const std::string& name) const {
        GameObject* o = scene().find(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    // The first active control of that name under `root` (the menus share control names).
    static GameObject* under(GameObject* root, const std::string& name) {
        GameObject* o = root ? root->findDescendant(name) : nullptr;
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    bool tap(GameObject* control, int frames = 20) {
        if (!control) return false;
        d.session->headless().tapWorld(d.session->world().frameCount(), control->position().xy());
        d.frames(frames);
        return true;
    }
    bool tap(const std::string& name, int frames = 20) { return tap(shown(name), frames); }
    // How many of the three input handlers (commands, dragging, placing) are on.
    int inputsOn() const {
        GameObject* cam = scene().findWithTag(board::kTagMainCamera);
        return cam->get<Buttons>()->enabled() + cam->get<Drag>()->enabled() +
               cam->get<Drop>()->enabled();
    }
    bool inputOn() const { return inputsOn() == 3; }
    GameObject* mainMenu() const { return scene().find("MainMenu"); }
    GameObject* levelsMenu() const { return scene().findWithTag(kTagLevelsMenu); }
    bool mainMenuButton() const { return under(mainMenu(), "CloudDownload") != nullptr; }
    // Null when the level select is not there.
    std::optional<bool> levelSelectButton() const {
        if (!levelsMenu()) return std::nullopt;
        return under(levelsMenu(), "CloudDownload") != nullptr;
    }
    void toLevelSelect() {
        ASSERT_TRUE(tap("playButton1", kFadeFrames));
        ASSERT_EQ(cameraY(), kLevelSelectY);
    }
    void toMainMenu() {
        ASSERT_TRUE(tap(under(levelsMenu(), "ExitToMainMenu"), kFadeFrames));
        ASSERT_EQ(cameraY(), kMainMenuY);
    }
    Device& d;
};

// Whether every shown control of a window lies wholly on a phone-shaped screen standing on the
// windows band, the narrowest view the camera fits (5.6338 across either side, 10 up and down).
void expectControlsOnScreen(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (o.layer() == board::kControlsLayer)
        for (auto* sr : o.getAll<SpriteRenderer>()) {
            const Vec2 at = o.position().xy() - Vec2{6.0f, kWindowsY};
            EXPECT_LE(std::abs(at.x) + sr->size.x * 0.5f, 5.6338f) << o.name();
            EXPECT_LE(std::abs(at.y) + sr->size.y * 0.5f, 10.0f) << o.name();
        }
    for (GameObject* c : o.children()) expectControlsOnScreen(*c);
}

// The texts of the shown parts of a window.
void collectTexts(GameObject& o, std::vector<std::string>& out) {
    if (!o.activeInHierarchy()) return;
    for (auto* t : o.getAll<TextLabel>()) out.push_back(t->text);
    for (GameObject* c : o.children()) collectTexts(*c, out);
}

// Another instance of the player solves the level: its record goes to the cloud.
void solveElsewhere(Device& other, int level, int best) {
    DataManager::currentLevel(other.session->world()) = level;
    other.dm().strA = kArrangement;
    other.dm().SaveLevel(best);
}

TEST(CloudButton, BothMenusShowItExactlyWhileACopyWaits) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device other(memoryCloud(account)), device(memoryCloud(account));
    other.frames();
    Screens g(device);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool mainMenu;
        std::optional<bool> levelSelect;  // nullopt: the level select is not shown
    };
    const Step steps[] = {
        {"nothing received", [] {}, false, std::nullopt},
        {"a change that parks nothing",
         [&] {
             const std::vector<std::string> keys = {"Settings", "Level-0"};
             device.dm().OnKeyValueStoreChanged(0, &keys);
         },
         false, std::nullopt},
        {"level select, nothing received", [&] { g.toLevelSelect(); }, false, false},
        {"a copy arrives while the level select shows",
         [&] {
             solveElsewhere(other, kLevel, 4);
             device.frames();
         },
         true, true},
        {"back on the main menu", [&] { g.toMainMenu(); }, true, std::nullopt},
        {"a second copy arrives while the main menu shows",
         [&] {
             solveElsewhere(other, kLevel + 1, 5);
             device.frames();
         },
         true, std::nullopt},
        {"the main menu's button opens the panel, which merges both",
         [&] {
             g.tap(g.under(g.mainMenu(), "CloudDownload"), kFadeFrames);
             g.tap("Download", 5 * 60 + kFadeFrames);
         },
         false, false},
        {"the main menu after the merge", [&] { g.toMainMenu(); }, false, std::nullopt},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(g.mainMenuButton(), s.mainMenu);
        EXPECT_EQ(g.levelSelectButton(), s.levelSelect);
    }
    EXPECT_EQ(device.flag(kLevel), 0);
    EXPECT_EQ(device.flag(kLevel + 1), 0);
    // A copy still waiting from an earlier start shows the button as soon as the game starts.
    Device restarted({});  // no cloud events: only the stored flag tells
    restarted.store.setInt(cloudArrivalFlagKey(40), 1);
    Screens again(restarted);
    EXPECT_TRUE(again.mainMenuButton());
}

TEST(CloudDownloadPanel, DownloadAndCancelThroughTheRealPanel) {
    struct Case {
        const char* control;
        bool merged;
        int framesToLevelSelect;  // from the tap until the camera asks for the level select
    };
    // Download: the merge at once, then just over four seconds at 60 frames a second.
    // "Escape": the key that closes windows takes the panel's Cancel.
    const Case cases[] = {{"Download", true, 241}, {"Cancel", false, 0}, {"Escape", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto account = std::make_shared<MemoryCloudAccount>();
        Device other(memoryCloud(account)), device(memoryCloud(account));
        other.frames();
        Screens g(device);
        solveElsewhere(other, kLevel, 4);
        device.frames();
        g.toLevelSelect();
        const std::string before = device.record(kLevel);
        ASSERT_TRUE(g.tap(g.under(g.levelsMenu(), "CloudDownload"), kFadeFrames));
        ASSERT_EQ(g.cameraY(), kWindowsY);
        GameObject* panel = g.scene().findWithTag(kTagOptions);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name(), "CloudDownload");
        // A readable panel: its title and what the download will do, with both controls.
        std::vector<std::string> texts;
        collectTexts(*panel, texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "CLOUD COPY"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "each level keeps the better best score,"),
                  texts.end());
        EXPECT_TRUE(g.under(panel, "Download") && g.under(panel, "Cancel"));
        expectControlsOnScreen(*panel);
        EXPECT_TRUE(g.inputOn());

        MessageTap tap(g.scene());
        auto askedForLevelSelect = [&tap] {
            for (const auto& m : tap.sent())
                if (m.message == "MoveToPos" && argText(m.arg) == "LevelSelect") return true;
            return false;
        };
        if (std::string(c.control) == "Escape")
            device.session->headless().key(device.session->world().frameCount(), Key::Escape);
        else
            ASSERT_TRUE(g.tap(g.under(panel, c.control), 0));
        device.frames();  // the tap is read on this frame
        EXPECT_EQ(device.record(kLevel) != before, c.merged) << "the merge is done at the tap";
        int frames = 1;
        bool inputStayedOff = true;
        while (!askedForLevelSelect() && frames < 1000) {
            inputStayedOff = inputStayedOff && g.inputsOn() == 0;
            device.frames();
            ++frames;
        }
        EXPECT_TRUE(inputStayedOff) << "no tap, drag or drop while the records change";
        if (c.merged) {
            EXPECT_EQ(frames, c.framesToLevelSelect);
            EXPECT_FALSE(g.under(panel, "Download")) << "the download control is gone";
            EXPECT_TRUE(g.under(panel, "syncAnim"));
        } else {
            EXPECT_LE(frames, 2) << "Cancel goes back at once";
        }
        device.frames(kFadeFrames);
        EXPECT_EQ(g.cameraY(), kLevelSelectY);
        EXPECT_TRUE(g.inputOn()) << "the fader switches input on again at the end";
        EXPECT_EQ(g.scene().findWithTag(kTagOptions), nullptr) << "the panel is removed";
        EXPECT_EQ(g.levelSelectButton(), !c.merged);
        EXPECT_EQ(device.flag(kLevel), c.merged ? 0 : 1);
        GameObject* levelButton = g.scene().find(std::to_string(kLevel));
        ASSERT_NE(levelButton, nullptr) << "back on the level select";
        EXPECT_EQ(g.scene().get(levelButton->get<LevelButton>()->Solved)->activeSelf(), c.merged);
    }
}

struct Board {
    Board(bool signedIn, std::map<std::string, long long> scores)
        : boards(std::make_shared<MemoryLeaderboards>()),
          device({}, [this, signedIn](MainThreadQueue& q) {
              return std::make_unique<MemoryGameServices>(q, boards, "ann", true, signedIn);
          }) {
        boards->boards["leaderboard"] = std::move(scores);
        installLeaderboardWindow(device.session->world());
    }
    MemoryGameServices& services() { return static_cast<MemoryGameServices&>(*device.services); }
    std::shared_ptr<MemoryLeaderboards> boards;
    Device device;
};

TEST(LeaderboardWindow, OpensBehindTheFaderAndClosesBackToTheMenuItWasAskedFrom) {
    struct Case {
        const char* from;
        float y;
        bool byKey;  // closed with Escape instead of the close control
    };
    for (const Case c :
         {Case{"MainMenu", kMainMenuY, false}, Case{"LevelSelect", kLevelSelectY, false},
          Case{"MainMenu", kMainMenuY, true}}) {
        SCOPED_TRACE(c.from);
        Board b(true, {{"bob", 40}, {"ann", 15}, {"cyd", 22}});
        Screens g(b.device);
        if (c.y == kLevelSelectY) g.toLevelSelect();
        if (c.y == kMainMenuY) {
            ASSERT_TRUE(g.tap("Leaderboard", 2));
        } else {
            b.device.dm().ShowLeaderboard();  // the level select has no such button
            b.device.frames(2);
        }
        GameObject* window = g.scene().findWithTag(LeaderboardWindow::kTag);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(g.cameraY(), c.y) << "the camera goes behind the fader, not at once";
        EXPECT_FALSE(g.inputOn());
        b.device.frames(kFadeFrames);
        EXPECT_EQ(g.cameraY(), kWindowsY);
        EXPECT_TRUE(g.inputOn());
        EXPECT_EQ(window->get<LeaderboardWindow>()->lines(),
                  (std::vector<LeaderboardWindow::Line>{{"1. bob 40", false},
                                                        {"2. cyd 22", false},
                                                        {"3. ann 15", true},
                                                        {"Your rank 3, total 15", false}}));
        expectControlsOnScreen(*window);
        // Ordinary lines in the text colour, the player's own in the highlight colour.
        const auto& rows = window->get<LeaderboardWindow>()->rows;
        auto ink = [&g](ObjectRef r) { return g.scene().get(r)->get<TextLabel>()->color; };
        EXPECT_EQ(ink(rows[0].name), palette::kText);
        EXPECT_EQ(ink(rows[2].name), band::kAccent);
        const ObjectRef ref = window->ref();
        if (c.byKey) {
            b.device.session->headless().key(b.device.session->world().frameCount(), Key::Escape);
            b.device.frames(kFadeFrames);
        } else {
            ASSERT_TRUE(g.tap(g.under(window, "CloseLeaderboard"), kFadeFrames));
        }
        EXPECT_EQ(g.cameraY(), c.y);
        EXPECT_EQ(g.scene().get(ref), nullptr) << "the window goes once the camera has left";
    }
}

TEST(LeaderboardWindow, APageThatArrivesInALevelOrAnotherWindowTakesNobodyAway) {
    Board b(true, {{"ann", 3}});
    Screens g(b.device);
    GameObject& cam = *g.scene().findWithTag(board::kTagMainCamera);
    g.scene().send(cam, "ShowTip", std::string("mOptions"));
    b.device.dm().ShowLeaderboard();
    b.device.frames(kFadeFrames);
    EXPECT_EQ(g.scene().findWithTag(LeaderboardWindow::kTag), nullptr);
    EXPECT_EQ(g.scene().get(cam.get<Cam>()->go)->name(), "mOptions");
    EXPECT_EQ(g.cameraY(), kWindowsY);
}

TEST(LeaderboardWindow, TheLevelSelectReportsAGrownTotalOnceByTheSharedRule) {
    Board b(true, {});
    Screens g(b.device);
    LevelRecord r;
    r.best = 6;
    b.device.store.setString(levelRecordKey(3),
                             formatLevelRecord(r, 3, b.device.dm().integrityKey));
    g.toLevelSelect();
    g.toMainMenu();
    g.toLevelSelect();
    EXPECT_EQ(b.services().reported, std::vector<long long>{6});
    EXPECT_FALSE(reportGrownTotal(b.device.session->world(), 6)) << "one rule: the same mark";
}

// Two game instances of one player, each with its own records, on one cloud: the embedded file
// both name, and a real redis-server of the test's own.
TEST(CloudTwoInstances, ARecordSolvedOnOneIsOfferedAndMergedOnTheOther) {
    for (const char* backend : {"sqlite", "redis"}) {
        SCOPED_TRACE(backend);
        TempDir dir;
        const bool redis = std::string(backend) == "redis";
        std::optional<RedisServer> server;
        if (redis) server.emplace();
        // Last in the table: what ran before it still counts.
        if (redis && !server->ok()) GTEST_SKIP() << server->why();
        auto cloud = [&](const char* device) {
            return redis ? redisCloud(server->url(), device)
                         : sqliteCloud(dir.path / "cloud.sqlite", device);
        };
        Device one(cloud("one")), two(cloud("two"));
        one.frames();
        Screens g(two);
        settle({&one, &two});
        g.toLevelSelect();
        ASSERT_EQ(g.levelSelectButton(), false);
        solveElsewhere(one, 20, 7);
        settleUntil([&two] { return two.flag(20) == 1; }, {&one, &two});
        EXPECT_EQ(g.levelSelectButton(), true) << "shown without reopening the menu";
        g.tap(g.under(g.levelsMenu(), "CloudDownload"), kFadeFrames);
        g.tap(g.under(g.scene().findWithTag(kTagOptions), "Download"), 5 * 60 + kFadeFrames);
        EXPECT_EQ(two.record(20), one.record(20));
        const Progress p = evaluateProgress(two.store, cloudTestKey(), std::vector<int>(121, 0));
        EXPECT_EQ(p.levels[19].best, 7);
        EXPECT_TRUE(p.levels[19].verified);
        GameObject* button = g.scene().find("20");
        ASSERT_NE(button, nullptr);
        auto* lb = button->get<LevelButton>();
        EXPECT_TRUE(g.scene().get(lb->Solved)->activeSelf());
        EXPECT_EQ(g.scene().get(lb->LvlScore)->get<TextLabel>()->text, "7");
    }
}

std::string shell(const std::string& command, int* status) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The game window attaches the cloud as the other commands do: a record saved by one profile
// reaches the window of another, which parks it for the download.
TEST(CloudTwoInstances, TheGameWindowSyncsThroughTheCloudTheOptionsChoose) {
    TempDir dir;
    const std::string bin =
        std::string("'") + HEXMACHINA_BINARY + "' --data '" + HEXMACHINA_SOURCE_DATA_DIR +
        "' --player ann --cloud 'sqlite:" + (dir.path / "cloud.sqlite").string() + "' ";
    auto profile = [&dir](const char* name) {
        return "--profile '" + (dir.path / name).string() + "' ";
    };
    int status = -1;
    const std::string ran = shell(bin + profile("A") + "run 20 --save", &status);
    ASSERT_EQ(status, 0) << ran;
    const std::string window = shell(
        "ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY "
        "SDL_VIDEODRIVER=offscreen timeout 60 " +
            bin + profile("B") + "--screenshot '" + (dir.path / "menu.png").string() + "'",
        &status);
    ASSERT_EQ(status, 0) << window;
    // Read straight from B's records: any command run on B now would catch up by itself.
    auto a = SqliteSettingsStore::openProfile((dir.path / "A").string());
    auto b = SqliteSettingsStore::openProfile((dir.path / "B").string());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b.value()->getInt(cloudArrivalFlagKey(20), 0), 1);
    EXPECT_EQ(b.value()->getString(cloudCopyKey(20), ""),
              a.value()->getString(levelRecordKey(20), "<none>"));
}

}  // namespace
}  // namespace hm
