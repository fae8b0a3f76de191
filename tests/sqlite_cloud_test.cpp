/*
 * Runs cloud sync and the leaderboard against real SQLite files in a temporary folder, where
 * several stores opened on one file act as separate devices or players. A store does its file work
 * apart from the game and hands results back through a main-thread queue. Tests therefore write,
 * wait for the store to go idle, and then run frames so that the results arrive. Standalone is a
 * bare store with no game around it, Device carries a whole session, and Player adds the SQLite
 * game services and the leaderboard window to a Device.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "cloud_support.hpp"
#include "persistence/cloud_sync.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/leaderboard_window.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

const std::string kRecord20 = "X+E+E+7+99+99";

// A store opened outside any game, as another instance's would be.
struct Standalone {
    // Waits for the opening work to finish, so a test can use the device id or read records at
    // once. The wait gives up after five seconds without reporting it.
    Standalone(const std::filesystem::path& file, const std::string& device,
               const std::string& player = "player")
        : store(queue, file, player, device, fastPolling()) {
        store.initialise();
        store.waitIdle(std::chrono::seconds(5));
    }
    // Declared before the store, which is constructed with it and must be destroyed before it. No
    // frames run here, so what the store posts stays queued until a test drains it.
    MainThreadQueue queue;
    SqliteCloudStore store;
};

bool hasAsideFile(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("cloud.sqlite.corrupt-")) return true;
    return false;
}

}  // namespace

TEST(SqliteCloud, DevicesKeepTheirIdAcrossStartsAndCatchUpOnWhatOthersWroteMeanwhile) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    long long idOfB = 0;
    {
        // This first visit only registers "b" and notes its id. It ends before "a" writes, so "b"
        // has to catch up on those changes at its next start.
        Standalone b(file, "b");
        idOfB = b.store.deviceId();
        EXPECT_GT(idOfB, 0);
    }
    {
        Standalone a(file, "a");
        EXPECT_NE(a.store.deviceId(), idOfB);
        a.store.write("Level-20", scoredRecord(20, 7, kRecord20));
        a.store.write("Level-21", "first");
        a.store.write("Level-21", "second");  // the later text of a key is the one sent
        ASSERT_TRUE(a.store.waitIdle(std::chrono::seconds(5)));
    }
    Device b(sqliteCloud(file, "b"));
    b.frames();
    settle({&b});
    EXPECT_EQ(static_cast<SqliteCloudStore&>(*b.cloud).deviceId(), idOfB);
    EXPECT_EQ(b.flag(20), 1);
    EXPECT_EQ(b.cloud->read("Level-21"), "second");
    // The cloud's copy is readable before this call; the download is what brings it into the
    // game's own record, checked next.
    b.dm().CloudDownload();
    EXPECT_EQ(b.record(20), scoredRecord(20, 7, kRecord20));

    // Once seen, a change is not reported again at the next start.
    b.store.setInt(cloudArrivalFlagKey(20), 0);
    b.store.save();
    Device again(sqliteCloud(file, "b"));
    // The flag is cleared before the first frame, so a 1 after settling could only mean that the
    // old change had been reported a second time.
    again.store.setInt(cloudArrivalFlagKey(20), 0);
    again.frames();
    settle({&again});
    EXPECT_EQ(again.flag(20), 0);
}

TEST(SqliteCloud, OtherPlayersOnTheSameFileNeverSeeEachOthersRecords) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    Standalone alice(file, "a", "alice");
    alice.store.write("Level-3", "alice's");
    ASSERT_TRUE(alice.store.waitIdle(std::chrono::seconds(5)));
    Device bob(sqliteCloud(file, "b", "bob"));
    bob.frames();
    settle({&bob});
    // The missing record shows that reads are kept apart by player, and the flag still at 0 shows
    // that change reports are too.
    EXPECT_FALSE(bob.cloud->read("Level-3"));
    EXPECT_EQ(bob.flag(3), 0);
}

TEST(SqliteCloud, ADamagedFileIsMovedAsideAndAFreshOneServes) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        // An SQLite file opens with a fixed signature. These bytes lack it, so the library refuses
        // the file as not being a database.
        out << std::string(8192, 'x');
    }
    // The capture has to be in place before the store opens, as opening is what finds the damage.
    CloudLogCapture log;
    Standalone a(file, "a");
    a.queue.drain();  // the store's lines reach the log on the main thread
    EXPECT_TRUE(hasAsideFile(dir.path));
    EXPECT_TRUE(log.has("moved it to"));
    a.store.write("Level-4", "kept");
    EXPECT_TRUE(a.store.waitIdle(std::chrono::seconds(5)));
    // Reading through a second store proves that the record reached the new file and not just the
    // memory of the first store.
    Standalone b(file, "b");
    EXPECT_EQ(b.store.read("Level-4"), "kept");
}

TEST(SqliteCloud, AFileLockedByAnotherProgramDelaysSyncButNeverTheGame) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    { Standalone create(file, "a"); }
    // The database was created and closed above, so from here on the lock alone can hold the
    // device up. This second connection plays the other program.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps every other connection from writing until it is committed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Device a(sqliteCloud(file, "a"));
    a.frames();
    a.store.setString(levelRecordKey(8), scoredRecord(8, 3, "E+E+E+99+99+99"));
    a.dm().CloudUpload();
    // These frames run while the write cannot go through; that they return shows the game does not
    // wait for the file.
    a.frames(3);
    EXPECT_FALSE(a.cloud->waitIdle(std::chrono::milliseconds(600)))
        << "the write waits for the lock";

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing is requested again after the lock is gone: the pending write must go through by
    // itself.
    EXPECT_TRUE(a.cloud->waitIdle(std::chrono::seconds(10)));
    Standalone b(file, "b");
    EXPECT_EQ(b.store.read(levelRecordKey(8)), scoredRecord(8, 3, "E+E+E+99+99+99"));
}

TEST(SqliteCloud, AFloodOfChangesArrivesAsOneEventThatOneFrameHandles) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    // Started and settled before the flood, so everything written afterwards is new to this
    // device.
    Device b(sqliteCloud(file, "b"));
    b.frames();
    settle({&b});
    int events = 0;
    std::size_t keys = 0;
    b.cloud->subscribe({}, [&](int, const std::vector<std::string>* changed) {
        ++events;
        keys += changed->size();
    });
    // Ten thousand writes of another device in one go, every level many times over.
    {
        // A plain connection puts all the writes into one transaction, so the store sees either
        // none of them or the whole flood.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* record = nullptr;
        sqlite3_stmt* change = nullptr;
        // The upsert leaves one row per level in records, while changes gains a row for each
        // write: 10000 rows that name only 121 keys. Device 999 stands for a writer other than
        // this one, since the changes must count as someone else's.
        sqlite3_prepare_v2(db,
                           "INSERT INTO records (player, key, value) VALUES ('player', ?1, ?2)"
                           " ON CONFLICT (player, key) DO UPDATE SET value = excluded.value",
                           -1, &record, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO changes (player, key, device) VALUES ('player', ?1, 999)",
                           -1, &change, nullptr);
        for (int i = 0; i < 10000; ++i) {
            // The remainder runs from 0 to 120, giving levels 1 to 121; i = 121 is level 1 again.
            // Level 121 is last written at i = 9921, with a score of 9921 % 50 = 21.
            const std::string key = levelRecordKey(1 + i % 121);
            const std::string value = scoredRecord(1 + i % 121, i % 50, "E+E+E+99+99+99");
            // SQLITE_TRANSIENT has SQLite copy the text, as the strings live for one pass only.
            // Each statement must be reset after its step before it can be bound again.
            sqlite3_bind_text(record, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(record, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(record);
            sqlite3_reset(record);
            sqlite3_bind_text(change, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(change);
            sqlite3_reset(change);
        }
        // Statements are finalized before the close, because sqlite3_close refuses a connection
        // that still has some open.
        sqlite3_finalize(record);
        sqlite3_finalize(change);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(b.cloud->waitIdle(std::chrono::seconds(5)));
    // Checked before any frame runs: the whole flood may leave at most one task waiting on the
    // main thread.
    EXPECT_LE(b.session->world().mainThread().pending(), 1u);
    b.frames();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(keys, 121u) << "each key once";
    for (int level = 1; level <= 121; ++level) ASSERT_EQ(b.flag(level), 1) << level;
    // The two fallbacks differ on purpose: if the record were missing on both sides, "" against
    // "?" would still fail.
    EXPECT_EQ(b.store.getString(cloudCopyKey(121), ""),
              b.cloud->read(levelRecordKey(121)).value_or("?"));
}

TEST(SqliteCloud, APlayerNameThatCouldReachAKeyOrAQueryIsRefused) {
    MainThreadQueue q;
    // Covers an empty name, a space, quotes with a semicolon, a colon, an asterisk and a name of
    // 65 characters. The constructor must throw invalid_argument, the error for a bad name, even
    // though the path could not be opened either.
    for (const std::string& bad :
         {std::string(), std::string("a b"), std::string("x'; DROP TABLE records; --"),
          std::string("a:b"), std::string("a*"), std::string(65, 'a')})
        EXPECT_THROW(SqliteCloudStore(q, "/nonexistent/cloud.sqlite", bad, "d"),
                     std::invalid_argument)
            << bad;
    // Letters, digits, underscore, dot and hyphen are all allowed.
    EXPECT_TRUE(isValidPlayerId("Ann_1.x-2"));
}

// --- sign-in and the leaderboard -------------------------------------------------------------

namespace {

struct Player {
    // The Device is first built with no services, because the SQLite ones need the store that the
    // Device creates. They are then made on that store, owned by the Device and lent to the world
    // as a plain pointer, all before the first frame.
    Player(const std::filesystem::path& file, const std::string& name)
        : device(sqliteCloud(file, name + "-device", name),
                 [](MainThreadQueue&) { return nullptr; }) {
        auto& store = static_cast<SqliteCloudStore&>(*device.cloud);
        device.services =
            std::make_unique<SqliteGameServices>(device.session->world().mainThread(), store);
        device.session->world().setServices(device.services.get());
        installLeaderboardWindow(device.session->world());
    }
    // The first round sends out requests, the wait lets the store finish them, and the second
    // round delivers their completions to the game.
    void frames() {
        device.frames();
        device.cloud->waitIdle(std::chrono::seconds(5));
        device.frames();
    }
    // SendScore reports the world's last score, so the total is put there first.
    void reportTotal(int total) {
        DataManager::lastScore(device.session->world()) = total;
        device.dm().SendScore();
        frames();
    }
    Device device;
};

// An empty list means that the scene has no leaderboard window.
std::vector<LeaderboardWindow::Line> windowLines(Scene& scene) {
    GameObject* window = scene.find(LeaderboardWindow::kName);
    if (!window) return {};
    return window->get<LeaderboardWindow>()->lines();
}

}  // namespace

TEST(SqliteLeaderboard, SignsInByMakingTheProfileAndIsSignedInAtOnceNextTime) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    {
        Player ann(file, "ann");
        EXPECT_FALSE(ann.device.services->isSignedIn());
        ann.frames();  // first frame: LogIn asks to sign in; its completion obtains the handle
        ann.frames();
        EXPECT_TRUE(ann.device.services->isSignedIn());
        ASSERT_TRUE(ann.device.dm().m_curLeaderboard);
        EXPECT_EQ(ann.device.dm().m_curLeaderboard->id(), "leaderboard");
        EXPECT_EQ(ann.device.dm().m_curLeaderboard->maxResults(), 20);
    }
    // The profile is already in the file, so one round of frames is enough where the first start
    // was given two.
    Player again(file, "ann");
    again.frames();
    EXPECT_TRUE(again.device.services->isSignedIn());
}

TEST(SqliteLeaderboard,
     ThreePlayersTotalsShowInOrderWithTheOwnRankAndALowerTotalNeverReplacesAHigherOne) {
    TempDir dir;
    const auto file = dir.path / "cloud.sqlite";
    Player ann(file, "ann"), bob(file, "bob"), cyd(file, "cyd");
    // Two rounds each, as in the sign-in test: a score can be reported only once the player is
    // signed in and holds the leaderboard.
    for (Player* p : {&ann, &bob, &cyd}) {
        p->frames();
        p->frames();
    }
    ann.reportTotal(15);
    bob.reportTotal(40);
    cyd.reportTotal(22);
    cyd.reportTotal(5);  // lower than what cyd already has
    cyd.device.dm().ShowLeaderboard();
    cyd.frames();
    // The flag marks the player's own entry, not the summary line at the end. Had the later 5
    // replaced the 22, cyd would stand third, below ann's 15.
    const std::vector<LeaderboardWindow::Line> expected = {{"1. bob 40", false},
                                                           {"2. cyd 22", true},
                                                           {"3. ann 15", false},
                                                           {"Your rank 2, total 22", false}};
    EXPECT_EQ(windowLines(cyd.device.session->scene()), expected);
    GameObject* window = cyd.device.session->scene().find(LeaderboardWindow::kName);
    ASSERT_TRUE(window);
    EXPECT_FLOAT_EQ(window->position().y, LeaderboardWindow::kBandY) << "in the windows band";
}
