#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr const char* kLevel20Fixed =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14.57";
constexpr const char* kLevel20AllBothPhases =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;1;7.38;14.57";

struct Ran {
    int exitCode = -1;
    std::string out;  // standard output, or standard error when asked for
};

// Runs the game's program with the source tree's data; arguments are passed through the shell.
Ran hexmachina(const std::string& args, bool captureStderr = false) {
    const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" + HEXMACHINA_SOURCE_DATA_DIR + "' " +
                            args + (captureStderr ? " 2>&1 >/dev/null" : " 2>/dev/null");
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

json outcome(const Ran& r) {
    json j = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.out;
    return j;
}

}  // namespace

TEST(Cli, RunReportsACompletedLevelWithItsScore) {
    const Ran r = hexmachina(std::string("run 20 --json --solution '") + kLevel20Fixed + "'");
    EXPECT_EQ(r.exitCode, 0);
    const json j = outcome(r);
    EXPECT_EQ(j["result"], "complete");
    EXPECT_EQ(j["score"], 7);
    EXPECT_EQ(j["level"], 20);
    EXPECT_EQ(j["modules"], 3);
    EXPECT_EQ(j["skipped"], 0);
}

TEST(Cli, RunThatNeverCompletesTimesOutFeedingOneCollector) {
    const Ran r = hexmachina(std::string("run 20 --json --max-seconds 60 --solution '") + kLevel20AllBothPhases + "'");
    EXPECT_EQ(r.exitCode, 1);
    const json j = outcome(r);
    EXPECT_EQ(j["result"], "timeout");
    EXPECT_TRUE(j["score"].is_null());
    EXPECT_LE(j["gameSeconds"].get<double>(), 60.1);
    ASSERT_EQ(j["collected"].size(), 2u);
    const int a = j["collected"][0], b = j["collected"][1];
    EXPECT_GE(std::max(a, b), 6);
    EXPECT_EQ(std::min(a, b), 0);
}

TEST(Cli, RunOfABuiltInCollisionNamesBothBlocksAndTheFrame) {
    const Ran r = hexmachina("run 14 --json");
    EXPECT_EQ(r.exitCode, 1);
    const json j = outcome(r);
    EXPECT_EQ(j["result"], "error");
    ASSERT_TRUE(j.contains("error"));
    EXPECT_EQ(j["error"]["reporterTag"], "UnitB");
    EXPECT_EQ(j["error"]["otherTag"], "UnitB");
    EXPECT_EQ(j["error"]["reason"], "collision");
    EXPECT_GT(j["error"]["frame"].get<long long>(), 0);
    EXPECT_LE(j["error"]["frame"].get<long long>(), j["frames"].get<long long>());
}

TEST(Cli, RunSkipsAMalformedEntryCountsItAndRunsTheRest) {
    const Ran r = hexmachina(std::string("run 20 --json --solution '") + kLevel20Fixed + "*PushPull;0;9'");
    EXPECT_EQ(r.exitCode, 0);
    const json j = outcome(r);
    EXPECT_EQ(j["skipped"], 1);
    EXPECT_EQ(j["modules"], 3);
    EXPECT_EQ(j["result"], "complete");
    EXPECT_EQ(j["score"], 7);
}

TEST(Cli, ABrokenLevelFileIsBadDataWithOneLineNamingFileAndLine) {
    const auto path = std::filesystem::temp_directory_path() / "f_cli_broken.json";
    std::ofstream(path) << "{\n  \"version\": 1,\n  \"level\": \"x\"\n}\n";
    const Ran r = hexmachina("run --level-file '" + path.string() + "'", true);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    EXPECT_NE(r.out.find(path.string() + ":3:"), std::string::npos) << r.out;
    std::filesystem::remove(path);
}

TEST(Cli, BadUsageExitsWithTwo) {
    for (const char* args : {"run 20 --no-such-option", "run 20 --speed slow", "run 0", "run"}) {
        SCOPED_TRACE(args);
        const Ran r = hexmachina(args, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.out.empty()) << "a reason on standard error";
    }
}

TEST(Cli, VerifyPassesEveryLevelsReferenceSolutions) {
    const Ran r = hexmachina("verify");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    for (const char* level : {"14 ", "20 ", "47 "}) EXPECT_NE(r.out.find(std::string("\n") + level), std::string::npos);
}

TEST(Cli, WatchInAWindowEndsCleanly) {
    // Under LeakSanitizer this also checks that the system libraries SDL starts (D-Bus) are
    // not reported as the game's leaks; scripts/test.sh runs it with a virtual display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const auto dir = std::filesystem::temp_directory_path() / ("f_cli_watch_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    const Ran r = hexmachina("--profile '" + dir.string() + "' watch 1 --screenshot '" + shot.string() + "'", true);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::ifstream in(shot, std::ios::binary);
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, "\x89PNG");
    std::filesystem::remove_all(dir);
}
