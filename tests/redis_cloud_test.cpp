/*
 * Checks the Redis cloud store and the leaderboard on it, mostly against a real server started for
 * the test on a loopback port. A Device stands for one installation with its own store; devices of
 * the same player share records through the server, and frames() brings finished work back to the
 * main thread. The usual order is: start the server or skip, build the devices, settle, act,
 * settle again, then check. The address, key and environment tests need no server, and one test
 * runs the built program as a separate process.
 */
#include "platform/redis/redis_cloud.hpp"

#include <gtest/gtest.h>
#include <hiredis.h>

#include <array>
#include <cstdio>

#include "cloud_support.hpp"
#include "persistence/cloud_sync.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/leaderboard_window.hpp"
#include "persistence/progress.hpp"
#include "platform/render_components.hpp"
#include "redis_server.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and let the test go on without a server.
#define REQUIRE_REDIS(server) \
    if (!(server).ok()) GTEST_SKIP() << (server).why()

int linesWith(const CloudLogCapture& log, const std::string& part) {
    int n = 0;
    for (const auto& l : log.lines) n += l.find(part) != std::string::npos;
    return n;
}

// Polls up to 500 times with a 10 ms sleep, so it gives up after five seconds or a little more.
// Frames are run for d alone, so the condition should depend on what d receives.
bool waitFor(const std::function<bool()>& done, Device& d) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        d.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(RedisUrl, OnlyAHostAndAPortAreTaken) {
    const RedisAddress a = parseRedisUrl("redis://127.0.0.1:6390");
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 6390);
    EXPECT_EQ(parseRedisUrl("redis://localhost").port, 6379);
    // 0 and 65536 lie just outside the port range 1 to 65535. A user and password, a path or an
    // odd character in the host is refused as well, not ignored.
    for (const char* bad : {"redis://", "http://x:1", "redis://user:pw@host:1", "redis://h:0",
                            "redis://h:65536", "redis://h:1/2", "redis://h:x", "redis://h;rm:1"})
        EXPECT_THROW(parseRedisUrl(bad), std::runtime_error) << bad;
}

TEST(RedisCloud, KeysAreBuiltOnlyFromACheckedPlayerId) {
    MainThreadQueue q;
    // A colon separates the parts of a key, so an id holding one could name another player's keys;
    // CR LF ends a line in the Redis protocol. Both are refused in the constructor, before any key
    // exists.
    EXPECT_THROW(RedisCloudStore(q, {"127.0.0.1", 1}, "a:b", "d"), std::invalid_argument);
    EXPECT_THROW(RedisCloudStore(q, {"127.0.0.1", 1}, "a\r\nFLUSHALL", "d"), std::invalid_argument);
    RedisCloudStore store(q, {"127.0.0.1", 1}, "ann", "d");
    EXPECT_EQ(store.key("records"), "hexmachina:player:ann:records");
}

TEST(RedisCloud, AKilledServerNeverHoldsTheGameAndUploadsResumeWithTheNextChangeAfterARestart) {
    RedisServer server;
    REQUIRE_REDIS(server);
    Device a(redisCloud(server.url(), "a")), b(redisCloud(server.url(), "b"));
    a.frames();
    b.frames();
    settle({&a, &b});

    CloudLogCapture log;
    server.kill();
    a.store.setString(levelRecordKey(9), scoredRecord(9, 2, "E+E+E+99+99+99"));
    a.dm().CloudUpload();
    a.frames(30);  // the game plays on
    EXPECT_FALSE(a.cloud->waitIdle(std::chrono::milliseconds(300)));
    for (int i = 0; i < 200 && linesWith(log, "cannot be reached (") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        a.frames();  // the stores' lines reach the log on the main thread
        b.frames();
    }
    const int outageLines = linesWith(log, "cannot be reached (");
    EXPECT_EQ(outageLines, 2) << "one line for the outage from each instance";
    EXPECT_EQ(linesWith(log, "writes are dropped"), 1);
    a.dm().CloudUpload();  // the same text again: dropped again, but the outage is not told twice
    a.frames(30);
    EXPECT_EQ(linesWith(log, "cannot be reached ("), outageLines);
    EXPECT_EQ(linesWith(log, "writes are dropped"), 1)
        << "one line for every dropped write of the outage";

    // The server comes back empty, so whatever b finds later must have been uploaded after this
    // point.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(a.cloud->waitIdle(std::chrono::seconds(10)));
    ASSERT_TRUE(b.cloud->waitIdle(std::chrono::seconds(10)));
    a.store.setString(levelRecordKey(10), scoredRecord(10, 4, "E+E+E+99+99+99"));
    a.dm().CloudUpload();  // the next change sends everything the player changed
    settle({&a, &b});
    // Level 9 was changed during the outage and level 10 after it; both must arrive, though only
    // level 10 changed since the restart.
    EXPECT_TRUE(waitFor([&] { return b.flag(9) == 1 && b.flag(10) == 1; }, b));
    EXPECT_EQ(b.store.getString(cloudCopyKey(9), ""), scoredRecord(9, 2, "E+E+E+99+99+99"));
}

TEST(RedisCloud, TenThousandPublishedChangesArriveAsAFewEventsAndEveryLevelIsParked) {
    RedisServer server;
    REQUIRE_REDIS(server);
    Device b(redisCloud(server.url(), "b"));
    b.frames();
    settle({&b});
    int events = 0;
    b.cloud->subscribe({}, [&](int, const std::vector<std::string>*) { ++events; });

    redisContext* c = redisConnect("127.0.0.1", server.port());
    ASSERT_TRUE(c && !c->err);
    const std::string prefix = "hexmachina:player:player:";
    const std::array<std::string, 5> keys = {prefix + "records", prefix + "seq", prefix + "version",
                                             prefix + "writer", prefix + "changes"};
    for (int i = 0; i < 10000; ++i) {
        // Levels run from 1 to 121 and round again: i = 120 gives 121 and i = 121 gives 1. In
        // 10000 writes each level is written 82 or 83 times.
        const std::string key = levelRecordKey(1 + i % 121);
        const std::string value = scoredRecord(1 + i % 121, i % 60, "E+E+E+99+99+99");
        const char* argv[] = {"EVAL",
                              kRedisWriteScript,
                              "5",
                              keys[0].c_str(),
                              keys[1].c_str(),
                              keys[2].c_str(),
                              keys[3].c_str(),
                              keys[4].c_str(),
                              key.c_str(),
                              value.c_str(),
                              "flood"};
        // hiredis copies the formatted command into its output buffer here, so key and value may
        // go out of scope. 11 is the command, the script, the key count, five keys and three
        // arguments.
        redisAppendCommandArgv(c, 11, argv, nullptr);
    }
    // The first redisGetReply sends what is still buffered. Replies come one per command, so as
    // many are read as were appended, and the caller frees them.
    for (int i = 0; i < 10000; ++i) {
        void* reply = nullptr;
        ASSERT_EQ(redisGetReply(c, &reply), REDIS_OK);
        freeReplyObject(reply);
    }
    redisFree(c);
    EXPECT_TRUE(waitFor(
        [&] {
            for (int level = 1; level <= 121; ++level)
                if (b.flag(level) != 1) return false;
            return true;
        },
        b));
    // A flag is set by the first copy of a level, while later writes may still be on their way;
    // the stored copy is compared only after these have come through.
    b.cloud->waitIdle(std::chrono::seconds(5));
    b.frames();
    EXPECT_LT(events, 200) << "coalesced per cycle, not one per message";
    // The two fallbacks differ, so a level missing on both sides fails instead of comparing equal.
    EXPECT_EQ(b.store.getString(cloudCopyKey(121), ""),
              b.cloud->read(levelRecordKey(121)).value_or("?"));
}

TEST(RedisLeaderboard, KeepsEachPlayersHighestTotalAndShowsTheOrderWithTheOwnRank) {
    RedisServer server;
    REQUIRE_REDIS(server);
    struct Player {
        Player(const std::string& url, const std::string& name)
            : d(redisCloud(url, name + "-d", name)) {
            d.services = std::make_unique<RedisGameServices>(
                d.session->world().mainThread(), static_cast<RedisCloudStore&>(*d.cloud));
            d.session->world().setServices(d.services.get());
            installLeaderboardWindow(d.session->world());
        }
        // The first frames start the pending work, the wait lets it finish off the main thread,
        // and the second frames deliver its results to the game.
        void settle() {
            d.frames();
            d.cloud->waitIdle(std::chrono::seconds(5));
            d.frames();
        }
        void report(int total) {
            DataManager::lastScore(d.session->world()) = total;
            d.dm().SendScore();
            settle();
        }
        Device d;
    };
    Player ann(server.url(), "ann"), bob(server.url(), "bob"), cyd(server.url(), "cyd");
    for (Player* p : {&ann, &bob, &cyd}) {
        p->settle();
        p->settle();
        EXPECT_TRUE(p->d.services->isSignedIn());
    }
    ann.report(15);
    bob.report(40);
    ann.report(12);  // lower than ann's 15
    cyd.report(22);
    ann.d.dm().ShowLeaderboard();
    ann.settle();
    GameObject* window = ann.d.session->scene().find(LeaderboardWindow::kName);
    ASSERT_TRUE(window);
    const std::vector<LeaderboardWindow::Line> lines = window->get<LeaderboardWindow>()->lines();
    // ann's 12 leaves her 15 in place, so she ranks below cyd's 22. The flag marks the reader's
    // own line among the ranks; the closing line with the rank is not marked.
    const std::vector<LeaderboardWindow::Line> expected = {{"1. bob 40", false},
                                                           {"2. cyd 22", false},
                                                           {"3. ann 15", true},
                                                           {"Your rank 3, total 15", false}};
    EXPECT_EQ(lines, expected);
}

// As a person would repair sync: progress saved with one profile is pulled into another.
TEST(RedisCloud, ARunSavedWithOneProfileIsPulledIntoAnotherFromTheCommandLine) {
    RedisServer server;
    REQUIRE_REDIS(server);
    TempDir dir;
    // Runs the built program through the shell and returns its exit code and standard output. The
    // fixed player name makes both profiles address the same cloud records.
    auto hexmachina = [&](const std::string& args) {
        const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" +
                                HEXMACHINA_SOURCE_DATA_DIR + "' " + args +
                                " --player same 2>/dev/null";
        std::string out;
        FILE* pipe = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while (pipe && (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
            out.append(buf.data(), n);
        const int status = pipe ? pclose(pipe) : -1;
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
    };
    const std::string a = (dir.path / "A").string(), b = (dir.path / "B").string();
    for (const std::string& cloud : {server.url(), "sqlite:" + (dir.path / "C").string()}) {
        // B starts empty for each kind of cloud; otherwise the second pull would find level 20
        // already there from the first.
        std::filesystem::remove_all(b);
        EXPECT_EQ(hexmachina("run 20 --save --profile '" + a + "' --cloud " + cloud).first, 0)
            << cloud;
        const auto pulled = hexmachina("cloud pull --profile '" + b + "' --cloud " + cloud);
        EXPECT_EQ(pulled.first, 0) << cloud;
        EXPECT_NE(pulled.second.find("merged 1 level"), std::string::npos) << pulled.second;
        const auto progress = hexmachina("progress --json --profile '" + b + "'");
        EXPECT_NE(progress.second.find("{\"best\":7,\"level\":20,\"open\":true,\"verified\":true"),
                  std::string::npos)
            << cloud << ": " << progress.second.substr(0, 300);
        EXPECT_NE(hexmachina("cloud status --profile '" + b + "' --cloud " + cloud)
                      .second.find("every record is in sync"),
                  std::string::npos);
    }
}

TEST(RedisCloud, AServerPasswordOpensTheStoreAndNeverReachesTheLog) {
    const std::string secret = "s3cret-Pa55";
    RedisServer server({"--requirepass", secret});
    REQUIRE_REDIS(server);
    CloudLogCapture log;
    MainThreadQueue queue;
    {
        RedisCloudStore wrong(queue, parseRedisUrl(server.url()), "player", "d1",
                              std::string("not-it"), fastRedis());
        wrong.initialise();
        EXPECT_FALSE(wrong.waitIdle(std::chrono::milliseconds(400)));
        EXPECT_FALSE(wrong.connected());
    }
    RedisCloudStore right(queue, parseRedisUrl(server.url()), "player", "d2", secret, fastRedis());
    right.initialise();
    EXPECT_TRUE(right.waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(right.describe().find(secret), std::string::npos);
    // Log lines are handed to the main thread through the queue, so without this the log would
    // lack the refusal. The lines of the store destroyed above are still in it.
    queue.drain();
    EXPECT_TRUE(log.has("refused the password"));
    // Both the accepted and the refused password are looked for, since a message could repeat
    // either.
    for (const auto& line : log.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const auto& line : log.lines) EXPECT_EQ(line.find("not-it"), std::string::npos) << line;
}

TEST(RedisCloud, ThePasswordIsTakenFromTheEnvironmentOnly) {
    unsetenv("HEXMACHINA_CLOUD_PASSWORD");
    EXPECT_FALSE(redisPasswordFromEnvironment());
    setenv("HEXMACHINA_CLOUD_PASSWORD", "pw", 1);
    EXPECT_EQ(redisPasswordFromEnvironment(), "pw");
    // The environment belongs to the whole process, so later tests would see the value.
    unsetenv("HEXMACHINA_CLOUD_PASSWORD");
}
