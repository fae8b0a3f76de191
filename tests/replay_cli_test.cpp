/*
 * Runs the built program's replay command through a shell and checks its exit code, its output and
 * the files it leaves. A test writes a script into its own temporary folder, passes it through
 * run(), and reads either standard output, for the JSON state, or standard error, for the reasons;
 * one run captures just one of the two. Code 0 goes with a finished replay and 2 with a bad
 * script, a missing target or bad usage.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Five modules separated by '*'; the second field is the order number, and the last two are the
// position.
constexpr const char* kLevel47A =
    "PushPull;0;1;True;1;6;10.59*PushPull;300;2;True;1;4.62;9.8*PushPull;120;3;True;3;8.76;12.18*"
    "PushPull;300;4;False;1;3.24;12.18*PushPull;120;5;False;1;10.14;16.16";

struct Ran {
    int exitCode = -1;
    std::string out;
};

// The program with the source tree's data, under a private XDG_DATA_HOME so that a replay that
// wrongly used the player's own folder would show.
Ran hexmachina(const std::string& env, const std::string& args, bool captureStderr = false) {
    // The order of the redirections matters: '2>&1 >/dev/null' first sends standard error to the
    // pipe and then drops standard output. The other way round both would be dropped.
    const std::string cmd = env + " '" + HEXMACHINA_BINARY + "' --data '" +
                            HEXMACHINA_SOURCE_DATA_DIR + "' " + args +
                            (captureStderr ? " 2>&1 >/dev/null" : " 2>/dev/null");
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class ReplayCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder, so different tests running at the same time do
        // not delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("hm_replay_cli_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        env_ = "XDG_DATA_HOME='" + (dir_ / "xdg").string() + "'";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string script(const std::string& text) {
        const fs::path p = dir_ / "script.txt";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the program reads it. A second call in a test replaces the first script.
        std::ofstream(p) << text;
        return "'" + p.string() + "'";
    }
    Ran run(const std::string& args, bool err = false) { return hexmachina(env_, args, err); }

    fs::path dir_;
    std::string env_;
};

TEST_F(ReplayCli, AScriptOnALevelEndsWithItsStateAsJson) {
    const Ran r = run("replay " + script("wait 0.5\nshot board\nkey Q\ntap cell:3,6\n") +
                      " --level 47 --json --shots '" + (dir_ / "shots").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // With these arguments a parse error gives a discarded value instead of an exception, so the
    // output can be shown.
    const json j = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["view"], "Game");
    EXPECT_EQ(j["level"], 47);
    EXPECT_EQ(j["board"], kLevel47A)
        << "opened as its level button opens it: version A of its record";
    EXPECT_EQ(j["onTest"], false);
    EXPECT_EQ(j["complete"], false);
    EXPECT_EQ(j["error"], false);
    // At 60 frames a second the wait takes 30, the key 1 and the tap 2; the shot takes none: 33.
    EXPECT_EQ(j["frames"], 30 + 1 + 2);
    EXPECT_TRUE(j["sounds"].is_array());
    ASSERT_EQ(j["shots"].size(), 1u);
    const fs::path shot = dir_ / "shots" / "board.png";
    EXPECT_EQ(j["shots"][0], shot.string());
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_TRUE(j["stopped"].is_null());
    EXPECT_FALSE(fs::exists(dir_ / "xdg"))
        << "without --profile the player's records are not touched";
}

TEST_F(ReplayCli, ALevelFileAndAProfileAreUsedAsGiven) {
    const std::string file = std::string(HEXMACHINA_TEST_DATA_DIR) + "/replay_shuttle.json";
    const fs::path profile = dir_ / "profile";
    const Ran r = run("replay " + script("wait 0.1\n") + " --level-file '" + file + "' --json");
    ASSERT_EQ(r.exitCode, 0);
    const json j = json::parse(r.out, nullptr, false);
    EXPECT_EQ(j["level"], 47);
    EXPECT_EQ(j["board"], kLevel47A);
    // A level file that is not the shipped one of its number must not write that level's record.
    const Ran foreign = run("replay " + script("wait 0.1\n") + " --level-file '" + file +
                                "' --profile '" + profile.string() + "' --json",
                            true);
    EXPECT_EQ(foreign.exitCode, 0);
    EXPECT_NE(foreign.out.find("nothing of this replay is stored"), std::string::npos)
        << foreign.out;
    // The same profile again, now with the shipped level, so its records may be written.
    const Ran shipped = run("replay " + script("wait 0.1\n") + " --level 47 --profile '" +
                            profile.string() + "' --json");
    ASSERT_EQ(shipped.exitCode, 0);
    EXPECT_TRUE(fs::exists(profile)) << "the records live in the profile given";
    const Ran progress = run("progress --profile '" + profile.string() + "'");
    EXPECT_EQ(progress.exitCode, 0);
}

TEST_F(ReplayCli, ABadLineOrAMissingTargetExitsWithTwoNamingTheLine) {
    struct Case {
        std::string text;
        const char* says;
        bool printsState;  // stopped while playing, with --json
    };
    // The first two fail while the script is read, so nothing is played and no state is printed.
    // The third fails in play, after 0.2 s or 12 frames, and the state is still printed.
    const Case cases[] = {
        {"wait 1\n# ok\nwait forever\n", "line 3: '", false},
        {"tap @order:1\nkey Hyper+Z\n", "line 2: unknown modifier 'Hyper'", false},
        {"wait 0.2\ntap @NoSuchButton\n", "line 2: no active object named 'NoSuchButton'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = script(c.text);
        const Ran err = run("replay " + s + " --level 47 --json", true);
        EXPECT_EQ(err.exitCode, 2);
        EXPECT_NE(err.out.find(c.says), std::string::npos) << err.out;
        // The first line break must also be the last character, which makes it a single line.
        EXPECT_EQ(err.out.find('\n'), err.out.size() - 1) << "one line: " << err.out;
        const Ran out = run("replay " + s + " --level 47 --json");
        if (c.printsState) {
            const json j = json::parse(out.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << out.out;
            EXPECT_NE(j["stopped"].get<std::string>().find(c.says), std::string::npos);
            EXPECT_EQ(j["frames"], 12);
        } else {
            EXPECT_EQ(out.out, "") << "a script that cannot be read plays nothing";
        }
    }
}

TEST_F(ReplayCli, BadUsageExitsWithTwo) {
    const std::string s = script("wait 0\n");
    const std::string missing = "'" + (dir_ / "none.txt").string() + "'";
    // 0 and 122 lie just outside the levels 1 to 121. The others give no script, two sources for
    // the level, or a file that does not exist.
    for (const std::string& args :
         {std::string("replay"), "replay " + s + " --level 0", "replay " + s + " --level 122",
          "replay " + s + " --level 47 --level-file x.json", "replay " + missing + " --level 1",
          "replay " + s + " --level-file '" + missing + "'"}) {
        SCOPED_TRACE(args);
        const Ran r = run(args, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.out.empty()) << "a reason on standard error";
    }
}

}  // namespace
