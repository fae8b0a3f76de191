// The notices the player gets where the game used to stay silent: a damaged records file that
// was replaced at start, and cloud controls (the leaderboard, saving to the cloud) that cannot
// work. Played through taps on the real screens of a headless game.
#include "persistence/notice_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cloud_support.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/leaderboard_window.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/log.hpp"
#include "platform/render_components.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"

namespace hm {
namespace {

using namespace hm::test;

// Runs a headless game on its real screens, taps controls by name and checks which notice appears,
// what it says and where the camera is afterwards. Game wraps a session over a given settings
// store and leaves it on the main menu; damagedProfile, BrokenServices and LogLines supply a
// ruined records file, a leaderboard that fails and a record of the log. Services and cloud stores
// are attached as plain pointers, so each must be detached before it is destroyed. Waits are
// counted in frames, with this constant for taps that change the screen.
constexpr int kFadeFrames = 130;

// Every log line while it lives.
struct LogLines {
    // The sink captures this, so the object must stay where it was built. The sink that was active
    // before is kept for the destructor to put back.
    LogLines() : previous(setLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~LogLines() { setLogSink(previous); }
    // Looks for a part of a line, so tests need not repeat whole log messages.
    bool has(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Must stay declared before previous: members are built in declaration order, and the sink
    // that fills this list is installed while previous is being initialised.
    std::vector<std::string> lines;
    LogSink previous;
};

// A game on its main menu, over whatever settings store it is given.
struct Game {
    explicit Game(SettingsStore* store, GameServices* services = nullptr,
                  CloudStore* cloud = nullptr)
        : session(std::filesystem::path{}, store) {
        // Both are attached before the first frame, so the session never steps without them when a
        // test passes them in.
        session.world().setServices(services);
        session.world().setCloud(cloud);
        frames();
        session.showMainMenu();
        // A waiting notice needs these frames after the menu is shown, which is why tests can look
        // for it as soon as the constructor returns.
        frames(2);
    }
    ~Game() {
        // The objects belong to the test, not to the session. This body runs before the session
        // member is destroyed, so the session is torn down without pointers to them.
        session.world().setServices(nullptr);
        session.world().setCloud(nullptr);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) session.step();
    }
    // Gives null both for an object that does not exist and for one that is hidden, itself or
    // through a parent.
    GameObject* shown(const std::string& name) {
        GameObject* o = session.scene().find(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    // Taps the object's world position and lets the given number of frames pass. True says only
    // that the object was shown and the tap was sent; what the tap caused has to be checked
    // separately.
    bool tap(const std::string& name, int after = 20) {
        GameObject* o = shown(name);
        if (!o) return false;
        session.headless().tapWorld(session.world().frameCount(), o->position().xy());
        frames(after);
        return true;
    }
    float cameraY() { return session.world().camera().position.y; }
    NoticeWindow* notice() { return NoticeWindow::showing(session.world()); }
    // The texts of the notice as drawn, title first.
    std::vector<std::string> noticeTexts() {
        // Only direct children with a text label are collected, and with no notice open the list
        // is empty.
        std::vector<std::string> out;
        GameObject* o = session.scene().find(NoticeWindow::kName);
        if (!o) return out;
        for (GameObject* c : o->children())
            if (auto* t = c->get<TextLabel>()) out.push_back(t->text);
        return out;
    }
    // The whole text must match, so a line that was cut or joined with another does not count.
    bool noticeSays(const std::string& text) {
        for (const std::string& t : noticeTexts())
            if (t == text) return true;
        return false;
    }
    GameSession session;
};

// A settings file of a player who has played, then damaged as a disk or a copy might.
std::filesystem::path damagedProfile(const std::filesystem::path& dir, bool truncate) {
    {
        // The store lives in its own block, so it is closed before the file beneath it is damaged.
        auto store = SqliteSettingsStore::openProfile(dir.string()).value();
        // 400 values of 200 characters make some 80,000 characters, enough for the file to span
        // many pages and for cutting it to a third to take away real content.
        for (int i = 0; i < 400; ++i)
            store->setString("filler-" + std::to_string(i), std::string(200, 'x'));
        store->setInt("currentSoundVolume", 3);
        EXPECT_TRUE(store->save());
    }
    const std::filesystem::path file = dir / SqliteSettingsStore::kFileName;
    // SQLite may keep committed pages in the write-ahead log beside the main file. Left in place,
    // they could repair the damage made below when the file is next opened.
    std::filesystem::remove(dir / "settings.sqlite3-wal");
    std::filesystem::remove(dir / "settings.sqlite3-shm");
    if (truncate) {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
    } else {
        // Opening for reading and writing together keeps the existing content, so only the first
        // 64 bytes are overwritten. That is where SQLite keeps its file header.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        const std::string junk(64, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    return file;
}

TEST(KeptAsideNotice, ADamagedRecordsFileIsToldOnceOnTheMainMenu) {
    struct Case {
        const char* what;
        bool truncate;
        const char* readLine;
    };
    const Case cases[] = {
        {"junk over the start", false, "Nothing could be read from it."},
        {"cut short", true, "Nothing could be read from it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        damagedProfile(dir.path, c.truncate);
        // This opening meets the damaged file, moves it aside and starts a fresh one. The store
        // then reports the kept copy, which the notice is about.
        auto store = SqliteSettingsStore::openProfile(dir.path.string()).value();
        ASSERT_EQ(store->keptAside().size(), 1u);
        const std::filesystem::path kept = store->keptAside().front().file;
        EXPECT_TRUE(std::filesystem::exists(kept));
        EXPECT_TRUE(kept.filename().string().starts_with("settings.sqlite3.corrupt-"));

        Game g(store.get());
        ASSERT_NE(g.notice(), nullptr);
        // The notice has a band of its own in the world, and showing it means moving the camera
        // there.
        EXPECT_EQ(g.cameraY(), NoticeWindow::kBandY);
        EXPECT_TRUE(g.noticeSays("RECORDS DAMAGED"));
        EXPECT_TRUE(g.noticeSays(c.readLine));
        EXPECT_TRUE(g.noticeSays(kept.filename().string()));
        EXPECT_TRUE(g.noticeSays("in " + pathForPlayer(dir.path)));
        // Nothing of the main menu beneath takes a tap where its play button would be: only
        // the OK is in view.
        const Vec2 play = g.shown("playButton1")->position().xy();
        // Shifts the play button's height from the main menu's band to the notice's, which is the
        // same spot on the screen as the player sees it.
        g.session.headless().tapWorld(g.session.world().frameCount(),
                                      {play.x, play.y - kMainMenuY + NoticeWindow::kBandY});
        // Long enough for a screen change to have finished, had the tap reached the button.
        g.frames(kFadeFrames);
        EXPECT_EQ(g.cameraY(), NoticeWindow::kBandY);
        ASSERT_NE(g.notice(), nullptr);
        ASSERT_TRUE(g.tap(NoticeWindow::kOk));
        EXPECT_EQ(g.notice(), nullptr);
        EXPECT_EQ(g.cameraY(), kMainMenuY);
        // Once: going on to the level select and back brings it up no more.
        ASSERT_TRUE(g.tap("playButton1", kFadeFrames));
        ASSERT_TRUE(g.tap("ExitToMainMenu", kFadeFrames));
        EXPECT_EQ(g.cameraY(), kMainMenuY);
        EXPECT_EQ(g.notice(), nullptr);
    }
}

TEST(KeptAsideNotice, AHealthyFileAndTheNextStartShowNone) {
    // The damage is real here too; what differs from the test above is that the game is started
    // one opening later.
    TempDir dir;
    damagedProfile(dir.path, false);
    // The start that replaced the file...
    SqliteSettingsStore::openProfile(dir.path.string()).value();
    // ...and the next one, on the fresh file.
    auto store = SqliteSettingsStore::openProfile(dir.path.string()).value();
    // The list tells what this opening replaced, not what earlier ones did, so the copy still
    // lying in the folder is not announced again.
    EXPECT_TRUE(store->keptAside().empty());
    Game g(store.get());
    g.frames(10);
    EXPECT_EQ(g.notice(), nullptr);
    EXPECT_EQ(g.cameraY(), kMainMenuY);
}

TEST(KeptAsideNotice, WaitsForTheMainMenu) {
    // Started straight into the level select (or a level), the notice waits until the player
    // comes to the main menu, and does not cover the fade on the way there.
    MemorySettingsStore store;
    // Built without the Game helper, because that would go to the main menu at once.
    GameSession session(std::filesystem::path{}, &store);
    noticeOnMainMenu(session.world(), keptAsideNotice("/tmp/p/settings.sqlite3.corrupt-x", 0));
    session.step();
    // Only the camera is moved, and ten frames go by to show that the notice holds back for as
    // long as the view is elsewhere.
    session.world().camera().position.y = kLevelSelectY;
    for (int i = 0; i < 10; ++i) session.step();
    EXPECT_EQ(NoticeWindow::showing(session.world()), nullptr);
    session.showMainMenu();
    session.step();
    session.step();
    EXPECT_NE(NoticeWindow::showing(session.world()), nullptr);
}

TEST(NoticeText, TheKeptFileIsNamedWhole) {
    const std::string name = "settings.sqlite3.corrupt-20261224T052500Z-2";
    // The second argument decides whether the notice says that something was carried over: with 5
    // the sentence is there, with 0 it must be missing.
    const Notice some = keptAsideNotice("/tmp/p/" + name, 5);
    const Notice none = keptAsideNotice("/tmp/p/" + name, 0);
    for (const Notice* n : {&some, &none}) {
        EXPECT_EQ(n->title, "RECORDS DAMAGED");
        // The search compares whole lines, so the file name has to stand on a line of its own,
        // unbroken, with the folder on another.
        EXPECT_NE(std::find(n->lines.begin(), n->lines.end(), name), n->lines.end());
        EXPECT_NE(std::find(n->lines.begin(), n->lines.end(), "in /tmp/p"), n->lines.end());
    }
    EXPECT_NE(std::find(some.lines.begin(), some.lines.end(),
                        "What could still be read was carried over."),
              some.lines.end());
    EXPECT_EQ(std::find(none.lines.begin(), none.lines.end(),
                        "What could still be read was carried over."),
              none.lines.end());
}

TEST(NoticeText, PathsAsThePlayerFindsThem) {
    const char* home = std::getenv("HOME");
    // Copied at once, since the pointer from getenv may stop being valid when setenv changes the
    // variable. Afterwards home is only used to tell whether it was set at all.
    const std::string saved = home ? home : "";
    setenv("HOME", "/home/ann", 1);
    struct Case {
        const char* path;
        std::size_t max;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/hexmachina", 40, "~/.local/share/hexmachina"},
        {"/home/ann", 40, "~"},
        {"/home/annex/p", 40, "/home/annex/p"},  // only the home folder itself is shortened
        {"/tmp/p/", 40, "/tmp/p"},
        {"/tmp/a/../p", 40, "/tmp/p"},
        {"/data/players/very/long/folder/name/that/goes/on", 20, "/data...that/goes/on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A path over the limit keeps its start and end: with 20 allowed, 5 characters of "/data",
        // 3 dots and 12 of "that/goes/on" fill it exactly.
        const std::string shown = pathForPlayer(c.path, c.max);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.max);
    }
    // Puts the variable back for the tests that follow, or removes it if there was none. The loop
    // uses expectations that do not return early, so this is reached after a mismatch too.
    if (home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

// Game services whose leaderboard never comes: it fails, or it never answers at all.
class BrokenServices final : public GameServices {
  public:
    BrokenServices(MainThreadQueue& q, std::string error, bool answers)
        : GameServices(q), error_(std::move(error)), answers_(answers) {}
    bool isAvailable() const override { return true; }
    bool isSignedIn() const override { return true; }
    void signIn(Completion done) override {
        // Sign-in succeeds, so a leaderboard that does not show can only be due to loadScores.
        postGuarded([done] { done(true, ""); });
    }
    void signOut(Completion) override {}
    void reportScore(std::string_view, long long, Completion) override {}
    void loadScores(const Leaderboard& board, PageCompletion done) override {
        ++loads;
        if (!answers_) {
            // The callback is kept without being called, which from outside looks like a server
            // that stays silent.
            late = std::move(done);
            return;
        }
        // The answer runs later, so the board's id and the error are copied into it; a reference
        // to the board might no longer be valid by then. The page itself carries no rows.
        postGuarded([done, id = board.id(), error = error_] { done({id, {}, {}}, error); });
    }
    std::string playerName() const override { return "ann"; }
    int loads = 0;
    PageCompletion late;  // the answer held back, for a test to give late

  private:
    std::string error_;
    bool answers_;
};

TEST(LeaderboardNotice, SaysWhyTheLeaderboardDoesNotShow) {
    struct Case {
        const char* what;
        bool services;
        std::string error;
        bool answers;
        const char* reason;
        const char* logged;
        // Frames from the tap until the notice must be there: 20 for a prompt failure, or the
        // whole wait at 60 frames a second plus 20 when nothing answers.
        int framesToNotice;
    };
    const Case cases[] = {
        {"cloud off", false, "", true, "Cloud sync is off.", "cloud sync is off", 20},
        {"server down", true, "the server cannot be reached", true, "The cloud did not answer.",
         "the server cannot be reached", 20},
        {"cloud file gone", true, "the cloud file is not available", true,
         "The cloud store cannot be opened.", "the cloud file is not available", 20},
        {"no answer at all", true, "", false, "The cloud did not answer.", "no answer",
         static_cast<int>(kLeaderboardWaitSeconds * 60) + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the game, so it is destroyed after it and also catches what is logged
        // during shutdown.
        LogLines log;
        MemorySettingsStore store;
        std::unique_ptr<BrokenServices> services;
        Game g(&store);
        if (c.services) {
            // Can only be made once the game exists, since it posts its answers to that game's
            // main thread queue.
            services = std::make_unique<BrokenServices>(g.session.world().mainThread(), c.error,
                                                        c.answers);
            g.session.world().setServices(services.get());
        }
        ASSERT_TRUE(g.tap("Leaderboard", 20));
        // For the silent service, the first 20 frames must pass without a notice: giving up early
        // would hide a slow but good answer.
        if (c.framesToNotice > 20) {
            EXPECT_EQ(g.notice(), nullptr) << "told before the wait ran out";
            g.frames(c.framesToNotice - 20);
        }
        ASSERT_NE(g.notice(), nullptr);
        EXPECT_TRUE(g.noticeSays("LEADERBOARD"));
        EXPECT_TRUE(g.noticeSays("The leaderboard cannot be shown."));
        EXPECT_TRUE(g.noticeSays(c.reason));
        EXPECT_TRUE(log.has("leaderboard: not shown: ")) << "the dropped error leaves a trace";
        EXPECT_TRUE(log.has(c.logged));
        ASSERT_TRUE(g.tap(NoticeWindow::kOk));
        EXPECT_EQ(g.notice(), nullptr);
        EXPECT_EQ(g.cameraY(), kMainMenuY);
        // Told once per tap: nothing more comes on its own.
        g.frames(static_cast<int>(kLeaderboardWaitSeconds * 60) + 20);
        EXPECT_EQ(g.notice(), nullptr);
        g.session.world().setServices(nullptr);
    }
}

TEST(LeaderboardNotice, ALateAnswerAfterTheMenuWasLeftIsNotShownOverTheLevelSelect) {
    MemorySettingsStore store;
    Game g(&store);
    BrokenServices services(g.session.world().mainThread(), "", false);
    g.session.world().setServices(&services);
    ASSERT_TRUE(g.tap("Leaderboard", 5));
    // The player goes on into the game band before the wait runs out.
    g.session.world().camera().position.y = kGameY;
    g.frames(static_cast<int>(kLeaderboardWaitSeconds * 60) + 20);
    EXPECT_EQ(g.notice(), nullptr);
    // The services object was declared after the game and is therefore destroyed first, so it is
    // detached while it still exists.
    g.session.world().setServices(nullptr);
}

TEST(LeaderboardNotice, APageThatComesWhileTheNoticeShowsLeavesItInCharge) {
    MemorySettingsStore store;
    Game g(&store);
    BrokenServices services(g.session.world().mainThread(), "", false);
    g.session.world().setServices(&services);
    installLeaderboardWindow(g.session.world());
    ASSERT_TRUE(g.tap("Leaderboard", static_cast<int>(kLeaderboardWaitSeconds * 60) + 20));
    ASSERT_NE(g.notice(), nullptr);
    // Confirms that the request reached the service and that its callback was held back; calling
    // an empty one below would throw.
    ASSERT_TRUE(services.late);
    // A good page with one row and no error, delivered after the player has already been told that
    // the leaderboard cannot be shown.
    services.late({"leaderboard", {{1, "ann", 12}}, {}}, "");
    g.frames(kFadeFrames);
    // The page must not open its window over or behind the notice, and OK still leads back to the
    // main menu.
    EXPECT_EQ(g.session.scene().find(LeaderboardWindow::kName), nullptr);
    EXPECT_EQ(g.cameraY(), NoticeWindow::kBandY);
    ASSERT_TRUE(g.tap(NoticeWindow::kOk));
    EXPECT_EQ(g.cameraY(), kMainMenuY);
    g.session.world().setServices(nullptr);
}

TEST(SaveToCloudNotice, TheOptionsButtonSaysSoWhenTheCloudIsOff) {
    for (const bool cloudOn : {false, true}) {
        SCOPED_TRACE(cloudOn ? "cloud on" : "cloud off");
        auto account = std::make_shared<MemoryCloudAccount>();
        MemorySettingsStore store;
        GameSession* session = nullptr;
        // Declared before the game, so it outlives it even if an assertion leaves the test early;
        // the game's destructor then detaches it.
        std::unique_ptr<MemoryCloudStore> cloud;
        Game g(&store);
        session = &g.session;
        if (cloudOn) {
            cloud = std::make_unique<MemoryCloudStore>(session->world().mainThread(), account);
            session->world().setCloud(cloud.get());
        }
        ASSERT_TRUE(g.tap("mOptions", 5));
        ASSERT_EQ(g.cameraY(), kWindowsY);
        ASSERT_TRUE(g.tap("CloudUpload", 5));
        if (cloudOn) {
            // With a cloud attached, the button raises no notice, so the texts below are tied to
            // the cloud being off and not to the tap.
            EXPECT_EQ(g.notice(), nullptr);
            session->world().setCloud(nullptr);
            continue;
        }
        ASSERT_NE(g.notice(), nullptr);
        EXPECT_TRUE(g.noticeSays("SAVE TO CLOUD"));
        EXPECT_TRUE(g.noticeSays("Nothing was sent to the cloud."));
        EXPECT_TRUE(g.noticeSays("Cloud sync is off."));
        // The options window stays beneath it, untouched, and is there again after OK.
        ASSERT_TRUE(g.tap(NoticeWindow::kOk, 5));
        // OK returns to the view the notice was opened from, here the options window, and not
        // always to the main menu.
        EXPECT_EQ(g.cameraY(), kWindowsY);
        EXPECT_NE(g.shown("ClosemOptions"), nullptr);
        EXPECT_EQ(g.notice(), nullptr);
    }
}

TEST(NoticeWindowLook, GrowsWithTheUiScaleAndStaysOnScreen) {
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {{540, 960, 100}, {540, 960, 200}, {1920, 1080, 100}, {1920, 1080, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.scale) + "%");
        MemorySettingsStore store;
        // Stored before the session is created, so the game starts with this scale.
        store.setInt(kUiScaleKey, c.scale);
        GameSession session(std::filesystem::path{}, &store);
        // The visible area depends on the screen's shape, and the window's size is limited by it,
        // so the camera is fitted before the window opens.
        fitCamera(session.world().camera(), c.width, c.height);
        session.step();
        session.showMainMenu();
        session.step();
        NoticeWindow* w = NoticeWindow::open(
            session.world(),
            keptAsideNotice("/tmp/p/settings.sqlite3.corrupt-20261224T052500Z", 3));
        ASSERT_NE(w, nullptr);
        // The window gets a frame before its scale is read.
        session.step();
        GameObject& o = w->gameObject();
        const float s = o.localScale().x;
        // An upright phone has little room across: the card, as wide as the other windows,
        // grows a little there and fully on a wide screen.
        if (c.scale == 100) {
            EXPECT_FLOAT_EQ(s, 1.0f);
        } else if (c.width < c.height) {
            EXPECT_GT(s, 1.02f);
        } else {
            EXPECT_FLOAT_EQ(s, 2.0f);
        }
        const Camera& cam = session.world().camera();
        const float halfH = cam.halfHeight;
        // The half width follows from the aspect ratio: 540 by 960 gives 0.5625 of the half
        // height, 1920 by 1080 about 1.78 of it. This is why width is the tight side on a phone.
        const float halfW =
            halfH * static_cast<float>(cam.screenWidth) / static_cast<float>(cam.screenHeight);
        // The extent is stored unscaled, so it is multiplied by the scale in use before it is held
        // against the visible area.
        const Vec2 half = o.get<UiScaled>()->halfExtent * s;
        EXPECT_LE(half.x, halfW);
        EXPECT_LE(half.y, halfH);
    }
}

}  // namespace
}  // namespace hm
