/*
 * Runs the game's program as a child process and judges it from outside, by its exit code, its
 * printed text or JSON and the files it leaves. Command lines go through hexmachinaWith, which
 * starts a shell and captures one output stream; the test for a missing display builds its own.
 * Across the tests, exit code 0 stands for success, 1 for a run or check with a bad outcome, and 2
 * for unusable input or usage. State passes between runs through profile and data folders on disk,
 * so tests that save a result first run the command that stores it and then read it back with the
 * progress command.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/level_record.hpp"
#include "platform/game_config.hpp"
#include "platform/sqlite_settings_store.hpp"

using nlohmann::json;

namespace {

// An arrangement is a list of entries joined by '*', with fields joined by ';', so this one holds
// three modules. Both characters mean something to a shell, which is why callers put the text in
// single quotes.
constexpr const char* kLevel20Fixed =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";
// Differs from kLevel20Fixed in one field: the fifth of the second entry is 1 here and 3 there.
// That alone turns a completing run into one that times out.
constexpr const char* kLevel20AllBothPhases =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";

// The result of one program run. An exitCode of -1 means no exit status was obtained, which no
// test expects, so a failed start can't pass for a real result.
struct Ran {
    int exitCode = -1;
    std::string out;  // standard output, or standard error when asked for
};

// Runs the game's program with a data folder; arguments are passed through the shell.
Ran hexmachinaWith(const std::string& dataDir, const std::string& args,
                   bool captureStderr = false) {
    // The order of the redirections matters. "2>&1 >/dev/null" first points standard error at the
    // pipe and then discards standard output; the other way round, both would go to /dev/null. The
    // data path is wrapped in single quotes here, while args is inserted as it stands, so callers
    // quote their own values.
    const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" + dataDir + "' " +
                            args + (captureStderr ? " 2>&1 >/dev/null" : " 2>/dev/null");
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    // Without a pipe there is nothing to close, so the defaults go back: exit code -1 and empty
    // output.
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    // Reads until end of file before closing, so the program can't block on a full pipe and long
    // output arrives whole, in pieces of up to 4096 bytes.
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the shell and returns a wait status, not an exit code. The code has to be
    // taken out with WEXITSTATUS, which has meaning only after a normal exit; a shell ended by a
    // signal gives -1.
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The same with the source tree's data.
Ran hexmachina(const std::string& args, bool captureStderr = false) {
    // HEXMACHINA_SOURCE_DATA_DIR is a string set by the build, so these runs read the levels and
    // settings of the source tree and not a copy.
    return hexmachinaWith(HEXMACHINA_SOURCE_DATA_DIR, args, captureStderr);
}

// Parses standard output as one JSON document, so the command must have been run with --json and
// without captureStderr.
json outcome(const Ran& r) {
    // The false turns exceptions off: text that is not JSON gives a discarded value, and the check
    // below then shows the raw output in the failure message.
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

// The wrong phase in the second module sends everything to one side, so one collector reaches its
// goal while the other stays empty and the level can't complete.
TEST(Cli, RunThatNeverCompletesTimesOutFeedingOneCollector) {
    const Ran r = hexmachina(std::string("run 20 --json --max-seconds 60 --solution '") +
                             kLevel20AllBothPhases + "'");
    EXPECT_EQ(r.exitCode, 1);
    const json j = outcome(r);
    EXPECT_EQ(j["result"], "timeout");
    // The score key is still present after a timeout, but holds null; 0 would be a real score.
    EXPECT_TRUE(j["score"].is_null());
    // The limit given is 60 seconds; the extra 0.1 leaves room for a run that stops just past it.
    EXPECT_LE(j["gameSeconds"].get<double>(), 60.1);
    ASSERT_EQ(j["collected"].size(), 2u);
    // Which of the two collectors is fed is left open: counts of 0 and 6 or of 6 and 0 both pass,
    // while 3 and 3 would fail both checks.
    const int a = j["collected"][0], b = j["collected"][1];
    EXPECT_GE(std::max(a, b), 6);
    EXPECT_EQ(std::min(a, b), 0);
}

// No solution is passed, so the run uses the arrangement that level 14 brings with it.
TEST(Cli, RunOfABuiltInCollisionNamesBothBlocksAndTheFrame) {
    const Ran r = hexmachina("run 14 --json");
    EXPECT_EQ(r.exitCode, 1);
    const json j = outcome(r);
    EXPECT_EQ(j["result"], "error");
    // Must stop the test when the key is missing: j is const, and reading an absent key of a const
    // json object with [] is undefined.
    ASSERT_TRUE(j.contains("error"));
    EXPECT_EQ(j["error"]["reporterTag"], "UnitB");
    EXPECT_EQ(j["error"]["otherTag"], "UnitB");
    EXPECT_EQ(j["error"]["reason"], "collision");
    // The collision has to fall within the run: after frame 0 and no later than the number of
    // frames the run reports.
    EXPECT_GT(j["error"]["frame"].get<long long>(), 0);
    EXPECT_LE(j["error"]["frame"].get<long long>(), j["frames"].get<long long>());
}

// The added entry "PushPull;0;9" has three fields where the others have seven. It is counted under
// skipped, not under modules, and the score stays that of the arrangement without it.
TEST(Cli, RunSkipsAMalformedEntryCountsItAndRunsTheRest) {
    const Ran r =
        hexmachina(std::string("run 20 --json --solution '") + kLevel20Fixed + "*PushPull;0;9'");
    EXPECT_EQ(r.exitCode, 0);
    const json j = outcome(r);
    EXPECT_EQ(j["skipped"], 1);
    EXPECT_EQ(j["modules"], 3);
    EXPECT_EQ(j["result"], "complete");
    EXPECT_EQ(j["score"], 7);
}

TEST(Cli, ABrokenLevelFileIsBadDataWithOneLineNamingFileAndLine) {
    const auto path = std::filesystem::temp_directory_path() / "f_cli_broken.json";
    // The wrong value, a string where the level number belongs, stands on the third line of this
    // text, which is why the message must contain the path followed by ":3:". The unnamed stream
    // closes at the end of the statement, so the file is complete before the program reads it.
    std::ofstream(path) << "{\n  \"version\": 1,\n  \"level\": \"x\"\n}\n";
    const Ran r = hexmachina("run --level-file '" + path.string() + "'", true);
    EXPECT_EQ(r.exitCode, 2);
    // Guards the next check: with empty output, find gives npos and size() - 1 wraps round to the
    // same value, so the one-line test would pass on nothing.
    ASSERT_FALSE(r.out.empty());
    // The first line break must also be the last character, which means exactly one line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    EXPECT_NE(r.out.find(path.string() + ":3:"), std::string::npos) << r.out;
    std::filesystem::remove(path);
}

TEST(Cli, BadUsageExitsWithTwo) {
    // An unknown option, a value that is not a number, a level number below the range, and no
    // level at all.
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
    // The line break before the number and the space after it tie the match to the start of a
    // table row, so "14 " can't be found inside another number.
    for (const char* level : {"14 ", "20 ", "47 "})
        EXPECT_NE(r.out.find(std::string("\n") + level), std::string::npos);
}

// ---- the designer's commands and verify ----

namespace {

// A folder of its own for one test, removed afterwards.
struct ScratchDir {
    // Owns the folder: the destructor deletes it with all it holds. Hand a ScratchDir on by
    // reference, as makeDataDir takes it, since a copy would delete the same folder when it goes
    // out of scope.
    std::filesystem::path path;
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("hm_" + name + "_" + std::to_string(::getpid()))) {
        // A folder left by an earlier process with the same id is cleared first, so a test starts
        // from an empty one.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    // Writes text to a file below the folder and returns its full path, ready for a command line.
    // The name may contain subfolders, such as "levels/level-005.json"; they are created first,
    // because an output stream doesn't create them.
    std::string file(const std::string& name, const std::string& text) const {
        const auto p = path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

// Reads a whole file in binary mode, so bytes compare exactly and pictures survive. A file that
// can't be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sound test level written as level n, with its reference solution's score changed when asked.
std::string testLevel(int n, std::optional<int> score = std::nullopt) {
    json j =
        json::parse(slurp(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / "straight_clear.json"));
    // The number inside the file is set to match the file name that makeDataDir builds from the
    // same n.
    j["level"] = n;
    // Changes only what the first solution claims, not the board or the arrangement, so the file
    // stays readable and just its claim becomes false.
    if (score) j["solutions"][0]["score"] = *score;
    return j.dump(2);
}

// A data folder holding the game's settings and the given level files.
void makeDataDir(const ScratchDir& dir, const std::vector<std::pair<int, std::string>>& levels) {
    // The settings are copied from the source tree, so a scratch data folder differs from the real
    // one only in its levels.
    dir.file("settings.json",
             slurp(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json"));
    for (const auto& [n, text] : levels) {
        char name[32];
        // The number is padded to three digits: level 5 becomes levels/level-005.json, 21
        // characters, which fits the buffer.
        std::snprintf(name, sizeof name, "levels/level-%03d.json", n);
        dir.file(name, text);
    }
}

// Drops trailing line breaks and returns what follows the last one left: "a\nb\n" gives "b". With
// no line break left, rfind gives npos, npos + 1 is 0, and the whole string comes back.
std::string lastLine(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.rfind('\n') + 1);
}

}  // namespace

TEST(Cli, DesignCheckExitCodesTellSoundFromWrongFromUnreadable) {
    const ScratchDir dir("check");
    const std::string good =
        (std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / "straight_clear.json").string();
    // Inserts a line just after the opening brace, at index 1 of the dumped text. The JSON stays
    // well formed, so this file breaks a rule of level files and is not merely unreadable.
    const std::string wrongRule =
        dir.file("tutorial.json", testLevel(7).replace(1, 0, "\"tutorial\": \"phase\",\n"));
    const std::string wrongScore = dir.file("score.json", testLevel(8, 3));
    const std::string notJson = dir.file("broken.json", "{ \"level\": ");
    const std::string missing = (dir.path / "missing.json").string();
    // One call of design check: the files to pass, the exit code, and a text that must appear on
    // standard output.
    struct Case {
        std::vector<std::string> files;
        int exit;
        const char* says;
    };
    // The last case mixes a wrong file with an unreadable one. The exit code is 2, so unreadable
    // outranks wrong, yet "FAILED" must still be printed: one bad file doesn't stop the check of
    // the others.
    for (const Case& c :
         {Case{{good}, 0, "all sound"}, Case{{good, wrongRule}, 1, "is not a known tutorial"},
          Case{{wrongScore}, 1, "FAILED (expected complete, score 3)"},
          Case{{notJson}, 2, "not a JSON file"}, Case{{good, missing}, 2, "cannot read the file"},
          Case{{wrongScore, notJson}, 2, "FAILED"}}) {
        std::string args = "design check";
        for (const auto& f : c.files) args += " '" + f + "'";
        SCOPED_TRACE(args);
        const Ran r = hexmachina(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // rfind with position 0 can only match at the very start, so this tests for a prefix.
        EXPECT_EQ(r.out.rfind("level  title", 0), 0u) << "the table comes first";
    }
    EXPECT_EQ(hexmachina("design check", true).exitCode, 2) << "no file is bad usage";
}

TEST(Cli, VerifyPrintsLevelOrderAndASummaryOfEveryLevelFile) {
    int files = 0, solutions = 0;
    // Holds one entry per solution, not per level: a level 5 with two solutions would add 5 twice,
    // just as verify prints a row for each.
    std::vector<int> expectedOrder;
    for (int n = 1; n <= 121; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "levels/level-%03d.json", n);
        const auto p = std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / name;
        // Gaps in the numbering are allowed; a level without a file adds to neither count.
        if (!std::filesystem::exists(p)) continue;
        ++files;
        const int count = static_cast<int>(json::parse(slurp(p))["solutions"].size());
        solutions += count;
        for (int i = 0; i < count; ++i) expectedOrder.push_back(n);
    }
    const Ran r = hexmachina("verify");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string summary = lastLine(r.out);
    const std::string prefix = std::to_string(files) + " levels, " + std::to_string(solutions) +
                               " solutions, 0 failures, ";
    // The expected numbers are counted from the files by this test, so new levels or solutions
    // need no change here. The wall time differs from run to run and is left out of the prefix.
    EXPECT_EQ(summary.rfind(prefix, 0), 0u) << summary;
    EXPECT_NE(summary.find(" s wall time"), std::string::npos) << summary;
    // Rows in level order whatever order the runs finished in.
    std::istringstream rows(r.out);
    std::string line;
    // The header is taken off first, because stoi below throws on a line that doesn't begin with a
    // number. The loop stops at the summary, which does begin with one but is no row.
    std::getline(rows, line);  // header
    std::vector<int> order;
    while (std::getline(rows, line) && line != summary) order.push_back(std::stoi(line));
    EXPECT_EQ(order, expectedOrder);
}

TEST(Cli, VerifyFailsWhenAReferenceDoesNotDoWhatItSays) {
    const ScratchDir dir("verify");
    // Level 5 makes a true claim and level 6 a false one, a score of 1, so exactly one of the two
    // solutions must fail.
    makeDataDir(dir, {{5, testLevel(5)}, {6, testLevel(6, 1)}});
    const Ran r = hexmachinaWith(dir.path.string(), "verify");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(lastLine(r.out).rfind("2 levels, 2 solutions, 1 failures, ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("FAILED (expected complete, score 1)"), std::string::npos) << r.out;
    // Naming a level limits the check to it: the folder still holds the failing level 6, yet
    // verify 5 succeeds, with the default number of threads and with one.
    EXPECT_EQ(hexmachinaWith(dir.path.string(), "verify 5").exitCode, 0);
    EXPECT_EQ(hexmachinaWith(dir.path.string(), "verify 5 --threads 1").exitCode, 0);
}

TEST(Cli, DesignNewDraftsTheSameBoardForASeedAndCheckCallsItUnsolved) {
    const ScratchDir dir("new");
    const std::string out = (dir.path / "draft.json").string();
    EXPECT_EQ(hexmachina("design new --seed 7 --level 9 --out '" + out + "'").exitCode, 0);
    // Without --out the draft goes to standard output, which lets it be compared byte for byte
    // with the file written before.
    const Ran again = hexmachina("design new --seed 7 --level 9");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, slurp(out)) << "the same seed drafts the same file";
    EXPECT_NE(hexmachina("design new --seed 8 --level 9").out, again.out);
    // The file exists from the first call, so this must be refused; the same command with --force
    // then replaces it. The check further down therefore reads the replaced draft, made without
    // --level.
    EXPECT_EQ(hexmachina("design new --seed 7 --out '" + out + "'").exitCode, 2)
        << "an existing file is kept";
    EXPECT_EQ(hexmachina("design new --seed 7 --force --out '" + out + "'").exitCode, 0);

    const Ran check = hexmachina("design check '" + out + "'");
    // A fresh draft can be read but has no solution that completes it, so the result is 1 and not
    // 2.
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_NE(check.out.find("unsolved: no reference solution completes the level"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("timeout ok"), std::string::npos)
        << "the draft's one claim holds: " << check.out;
    // No seed, a negative seed, a board size too small and one too large, and a level number below
    // 1.
    for (const char* bad : {"design new", "design new --seed -1", "design new --seed 1 --cells 2",
                            "design new --seed 1 --cells 64", "design new --seed 1 --level 0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(hexmachina(bad, true).exitCode, 2);
    }
}

TEST(Cli, DesignSheetDrawsOneBoardForEveryLevelFile) {
    const ScratchDir dir("sheet");
    // The level numbers have gaps on purpose: the sheet must hold one board per file, so four, and
    // none for the numbers between.
    makeDataDir(dir,
                {{5, testLevel(5)}, {6, testLevel(6)}, {9, testLevel(9)}, {11, testLevel(11)}});
    const std::string png = (dir.path / "sheet.png").string();
    const Ran r = hexmachinaWith(
        dir.path.string(), "design sheet --columns 3 --solutions --markers --out '" + png + "'");
    ASSERT_EQ(r.exitCode, 0);
    const std::string bytes = slurp(png);
    // The picture's size is read from bytes 16 to 23, so there must be at least 24 of them.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit number. A PNG file starts with 8 signature bytes, then the length
    // and the type of its first chunk, 4 bytes each, so the width is at 16 and the height at 20.
    // The casts keep bytes above 127 from turning negative.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    // Four boards in rows of three: three tiles across, two rows down (tile, caption and gaps).
    EXPECT_EQ(be32(16), 3u * (180 + 8) + 8);
    EXPECT_EQ(be32(20), 2u * (243 + 40 + 8) + 8);
    const ScratchDir empty("sheet_empty");
    // This folder has its settings but no levels, so the refusal comes from having nothing to
    // draw.
    makeDataDir(empty, {});
    EXPECT_EQ(
        hexmachinaWith(empty.path.string(), "design sheet --out '" + png + "'", true).exitCode, 2);
}

// A new player solves the levels in order with their reference solutions, saving each run as
// the game does, and must find every level open when its turn comes; at the end the verified
// total is the sum of the reference scores. Levels that have no file yet are stood in for by a
// verified record with score 0, so the unlock counts of the levels that do exist are still put
// to the test; once every level has its file, no stand-in is left.
TEST(Cli, AFreshProfileReachesTheLastLevelBySolvingInOrder) {
    const ScratchDir profile("progress");
    const std::string prof = " --profile '" + profile.path.string() + "'";
    const auto data = std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR);
    const hm::IntegrityKey key = hm::loadGameConfig(data / "settings.json").value().integrityKey();
    // Asks the program afresh at each call, so what it returns is what the profile on disk holds
    // at that moment.
    auto progress = [&] {
        const Ran r = hexmachina("progress --json" + prof);
        EXPECT_EQ(r.exitCode, 0);
        return outcome(r);
    };
    int expectedTotal = 0, standIns = 0, highest = 0;
    for (int n = 1; n <= 121; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "levels/level-%03d.json", n);
        const auto file = data / name;
        if (!std::filesystem::exists(file)) {
            auto opened =
                hm::SqliteSettingsStore::open(profile.path / hm::SqliteSettingsStore::kFileName);
            ASSERT_TRUE(opened) << opened.error();
            // The store is opened by the test itself, between runs of the program. It is local to
            // this block, so it is gone before the next run opens the same profile.
            hm::SqliteSettingsStore& store = **opened;
            hm::LevelRecord record;
            record.best = 0;
            store.setString(hm::levelRecordKey(n), hm::formatLevelRecord(record, n, key));
            ASSERT_TRUE(store.save());
            ++standIns;
            continue;
        }
        SCOPED_TRACE("level " + std::to_string(n));
        const json level = json::parse(slurp(file));
        const int unlock = level.value("unlock", 0);
        // When level n comes up, n - 1 levels are solved. A level 5 that asked for 5 solved levels
        // could not be opened by playing in order.
        EXPECT_LT(unlock, n) << "a level can only count on the levels below it";
        // The best completing reference, as a player who knows it would save it.
        std::string best;
        // Starts below 0, so a reference with score 0 still counts. A solution without an "expect"
        // is taken as completing; one without a score reads as -1 and is passed over.
        int bestScore = -1;
        for (const auto& s : level["solutions"])
            if (s.value("expect", "complete") == "complete" && s.value("score", -1) > bestScore) {
                bestScore = s["score"];
                best = s["text"];
            }
        ASSERT_GE(bestScore, 0) << "every level has a completing reference solution with its score";
        const json before = progress();
        EXPECT_EQ(before["solved"], n - 1);
        // The levels array starts at index 0, so level n is at n - 1.
        EXPECT_TRUE(before["levels"][n - 1]["open"].get<bool>())
            << "needs " << unlock << " solved, has " << before["solved"];
        const Ran run =
            hexmachina("run " + std::to_string(n) + " --save --solution '" + best + "'" + prof);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        expectedTotal += bestScore;
        highest = n;
        const json after = progress();
        EXPECT_EQ(after["levels"][n - 1]["best"], bestScore);
        EXPECT_TRUE(after["levels"][n - 1]["verified"].get<bool>());
    }
    ASSERT_GT(highest, 0) << "no level files at all";
    const json end = progress();
    EXPECT_EQ(end["solved"], 121);
    EXPECT_EQ(end["total"], expectedTotal);
    // Puts the count into the test report, where it can be seen without reading the printed note.
    RecordProperty("stand_ins", standIns);
    if (standIns)
        std::printf("[ note ] %d levels have no file yet and were stood in for\n", standIns);
}

TEST(Cli, WatchInAWindowEndsCleanly) {
    // Under LeakSanitizer this also checks that the system libraries SDL starts (D-Bus) are
    // not reported as the game's leaks; scripts/test.sh runs it with a virtual display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const auto dir =
        std::filesystem::temp_directory_path() / ("f_cli_watch_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    const Ran r = hexmachina(
        "--profile '" + dir.string() + "' watch 1 --screenshot '" + shot.string() + "'", true);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::ifstream in(shot, std::ios::binary);
    // Filled with zero bytes first, so a missing or short screenshot can't match the PNG
    // signature.
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, "\x89PNG");
    std::filesystem::remove_all(dir);
}

namespace {

// The process id goes after the whole name, extension included, so "f_cli_forged.json" becomes
// something like "f_cli_forged.json_1234". Nothing removes the file by itself; the caller does.
std::filesystem::path scratchFile(const std::string& name, const std::string& text) {
    const auto path =
        std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(Cli, EveryBadValueIsRefusedWithExitTwoAndAShortReason) {
    // Each of these once hung, passed silently or printed a confusing message.
    const std::string emptyData =
        (std::filesystem::temp_directory_path() / ("f_cli_empty_data_" + std::to_string(getpid())))
            .string();
    // The folder exists but has no levels in it. The cases below also name one that doesn't exist,
    // and both must give the same kind of message.
    std::filesystem::create_directories(emptyData);
    const std::string twoLines =
        scratchFile("f_cli_two_lines", std::string(kLevel20Fixed) + "\n" + kLevel20Fixed + "\n")
            .string();
    const std::string blank = scratchFile("f_cli_blank", "\n  \n").string();
    // A row may leave out data and then uses the source tree's folder. Two inputs need explaining:
    // "--" ends the options, so -1 reaches the level argument and isn't read as an option, and
    // /dev/zero has no end, so its refusal shows that reading stops at the size limit.
    const struct {
        std::string args;
        std::string reason;  // a part of standard error
        std::string data = HEXMACHINA_SOURCE_DATA_DIR;
    } cases[] = {
        {"run 20 --max-seconds nan", "--max-seconds: must be a number above 0, at most 3600"},
        {"run 20 --max-seconds inf", "at most 3600"},
        {"run 20 --max-seconds 1e308", "at most 3600"},
        {"run 20 --max-seconds 1e9", "at most 3600"},
        {"run 20 --max-seconds -5", "above 0"},
        {"render 20 --out x.png --seconds 1e308", "--seconds: must be a number from 0 to 3600"},
        {"render 20 --out x.png --seconds nan", "--seconds: must be a number from 0 to 3600"},
        {"watch 20 --screenshot-frame 1e9",
         "--screenshot-frame: must be a whole number from 1 to 216000"},
        {"run " + std::string(300, '9'),
         "LEVEL: must be a whole number from 1 to 121, not \"999999999999999999999999...\""},
        {"verify -- -1", "LEVEL: must be a whole number from 1 to 121, not \"-1\""},
        {"run 20 --solution-file ''", "--solution-file: must not be empty"},
        {"run --level-file ''", "--level-file: must not be empty"},
        {"render 20 --out ''", "--out: must not be empty"},
        {"run 20 --solution-file " + twoLines, "holds more than one line"},
        {"run 20 --solution-file " + blank, "holds no solution string"},
        {"run 20 --solution-file /dev/zero", "/dev/zero: the file is larger than 1 MB"},
        {"run --level-file /dev/zero", "/dev/zero: the file is larger than 1 MB"},
        {"verify", "no level files in " + emptyData + "/levels", emptyData},
        {"verify", "no level files in /nonexistent/f_cli/levels", "/nonexistent/f_cli"},
        {"run 20", emptyData + "/levels/level-020.json: there is no level file for level 20",
         emptyData},
        {"render 20 --out x.jpg", "pictures are written as PNG, so the name must end in .png"},
        {"render 20 --out x.png --size 9000x960",
         "--size \"9000x960\": each side must be from 16 to 8192 pixels"},
        {"render 20 --out x.png --size 540by960",
         "--size must look like 540x960, not \"540by960\""},
        {"watch 20 --size 540x9000", "--size \"540x9000\": each side must be from 16 to 8192"},
        {"watch 20 --ui-scale 250", "--ui-scale: must be a whole number from 75 to 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = hexmachinaWith(c.data, c.args, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        // Also keeps a long value from being echoed in full: the level number made of 300 nines
        // must come back shortened.
        EXPECT_LT(r.out.size(), 400u) << "short";
    }
    std::filesystem::remove_all(emptyData);
    std::filesystem::remove(twoLines);
    std::filesystem::remove(blank);
}

TEST(Cli, ASolutionFileIsReadWholeAndTakenByEveryCommandThatRuns) {
    // Blank lines and spaces around the one line do not matter; render and watch take it too.
    const auto file =
        scratchFile("f_cli_solution", std::string("\n\n  ") + kLevel20Fixed + "  \r\n\n");
    const Ran r = hexmachina("run 20 --json --solution-file " + file.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(outcome(r)["score"], 7);
    const auto picture = std::filesystem::temp_directory_path() /
                         ("f_cli_render_" + std::to_string(getpid()) + ".png");
    EXPECT_EQ(
        hexmachina("render 20 --out " + picture.string() + " --solution-file " + file.string())
            .exitCode,
        0);
    EXPECT_TRUE(std::filesystem::exists(picture));
    // Both a solution text and a solution file are given. The refusal must come from that
    // conflict, since the same file was accepted just above.
    EXPECT_EQ(hexmachina("render 20 --out " + picture.string() + " --solution x --solution-file " +
                         file.string())
                  .exitCode,
              2)
        << "one arrangement only";
    std::filesystem::remove(picture);
    std::filesystem::remove(file);
}

TEST(Cli, SaveStoresResultsOnlyForTheShippedLevelFiles) {
    const auto profile =
        std::filesystem::temp_directory_path() / ("f_cli_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(profile);
    const std::string shipped = std::string(HEXMACHINA_SOURCE_DATA_DIR) + "/levels/level-020.json";
    std::ifstream in(shipped, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The same level with a budget of 1000 would earn a best score near 1000.
    const auto pos = text.find("\"LUnits\"");
    ASSERT_NE(pos, std::string::npos);
    // Replaces the key and its value up to the next comma, which stays: a text such as "LUnits":
    // 40, becomes "LUnits": 1000, and the rest of the file is untouched.
    text.replace(pos, text.find(',', pos) - pos, "\"LUnits\": 1000");
    const auto forged = scratchFile("f_cli_forged.json", text);
    // Ends with a space so that the --level-file option can be added. The refused and the accepted
    // call then differ in the file alone.
    const std::string common = "--profile '" + profile.string() +
                               "' run --json --save --solution '" + kLevel20Fixed + "' ";
    const Ran refused = hexmachina(common + "--level-file " + forged.string(), true);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.out.find("is not the shipped file of level 20"), std::string::npos)
        << refused.out;
    const Ran progressAfter = hexmachina("--profile '" + profile.string() + "' progress --json");
    // Read before the accepted save below. After that save the total is 7, and a wrongly stored
    // result could no longer be told apart so simply.
    EXPECT_EQ(outcome(progressAfter)["total"], 0) << "nothing stored";

    EXPECT_EQ(hexmachina(common + "--level-file " + shipped).exitCode, 0)
        << "the game's own file may be saved";
    EXPECT_EQ(outcome(hexmachina("--profile '" + profile.string() + "' progress --json"))["total"],
              7);

    // A replay of a foreign file reads the player's records but stores nothing of its own: the
    // score earned on the board of level 20 never reaches the record of the level it claims.
    json board = json::parse(slurp(shipped));
    // The board now claims to be level 21 while it is still solved by level 20's arrangement.
    board["level"] = 21;
    for (const char* key : {"tutorial", "anchors", "tutorialArea", "hints", "tips"})
        board.erase(key);
    const auto forgedBoard = scratchFile("f_cli_forged_board.json", board.dump(2));
    const std::string script = (std::filesystem::path(HEXMACHINA_TEST_DATA_DIR).parent_path() /
                                "scripts" / "build_level20_phase.txt")
                                   .string();
    const Ran replay =
        hexmachina("--profile '" + profile.string() + "' replay '" + script + "' --level-file " +
                       forgedBoard.string() + " --shots '" + (profile / "shots").string() + "'",
                   true);
    // A replay of a foreign file is not an error: it runs to its end with exit code 0 and just
    // reports on standard error that the file isn't the shipped one. The run command with --save
    // refuses the same situation with 2.
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_NE(replay.out.find("is not the shipped file of level 21"), std::string::npos)
        << replay.out;
    const json after = outcome(hexmachina("--profile '" + profile.string() + "' progress --json"));
    // Without this flag the loop would pass in silence if the list had no row for level 21.
    bool seen = false;
    for (const auto& row : after["levels"]) {
        if (row["level"] != 21) continue;
        seen = true;
        // A null best score means no result is stored; 0 would be a stored result.
        EXPECT_TRUE(row["best"].is_null()) << row.dump();
    }
    EXPECT_TRUE(seen) << after.dump();
    std::filesystem::remove(forgedBoard);
    std::filesystem::remove_all(profile);
    std::filesystem::remove(forged);
}

TEST(Cli, ProgressOnlyReadsTheProfile) {
    // A profile that does not exist is shown empty and is not created.
    const auto profile =
        std::filesystem::temp_directory_path() / ("f_cli_no_profile_" + std::to_string(getpid()));
    const Ran r = hexmachina("--profile '" + profile.string() + "' progress --json");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(outcome(r)["solved"], 0);
    // The folder was not created beforehand, so its absence afterwards shows that reading progress
    // doesn't make one.
    EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST(Cli, WithoutADisplayOnlyTheScreenshotRuns) {
    // The window commands must not run unseen for ever; a screenshot is drawn off screen.
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 '";
    const std::string data = std::string(" --data '") + HEXMACHINA_SOURCE_DATA_DIR + "' ";
    // The empty string starts the program with no command, which needs a window just as watch
    // does.
    for (const char* args : {"", "watch 20"}) {
        SCOPED_TRACE(args);
        const std::string cmd =
            noDisplay + HEXMACHINA_BINARY + "'" + data + args + " 2>&1 >/dev/null";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err(4096, '\0');
        // Cuts the buffer to the bytes really read, so the search and the failure message don't
        // run over trailing zero bytes.
        err.resize(std::fread(err.data(), 1, err.size(), pipe));
        const int status = pclose(pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2)
            << "124 means it ran until killed";
        EXPECT_NE(err.find("no display found"), std::string::npos) << err;
    }
    const auto shot = std::filesystem::temp_directory_path() /
                      ("f_cli_offscreen_" + std::to_string(getpid()) + ".png");
    // SDL's off-screen video driver loads the system's EGL and unloads it again before exit; what
    // that library keeps can then not even be named, let alone freed, so a sanitizer build does
    // not count leaks for this one run. Exit status and picture are what is checked here.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + noDisplay + HEXMACHINA_BINARY + "'" +
                            data + "watch 20 --screenshot-frame 5 --screenshot '" + shot.string() +
                            "' >/dev/null 2>&1";
    // system returns a wait status in the same form as pclose, so the exit code is taken out in
    // the same way.
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);
}

TEST(Cli, TextOutputNamesEachCollectorAndRoundsGameTime) {
    const Ran timeout = hexmachina(std::string("run 20 --max-seconds 600 --solution '") +
                                   kLevel20AllBothPhases + "'");
    EXPECT_EQ(timeout.exitCode, 1);
    EXPECT_NE(timeout.out.find("(600 s of game time)"), std::string::npos) << timeout.out;
    // This arrangement leaves the first collector at 0 of 6. The count of the second is not fixed
    // here, so the expected text stops before it.
    EXPECT_NE(timeout.out.find("collected C1 0/6, C2 "), std::string::npos) << timeout.out;
    const Ran error = hexmachina("run 14");
    // A run that ends in a collision shows fractions of a second, where the full 600 seconds above
    // are printed without decimals.
    EXPECT_NE(error.out.find("(1.02 s of game time)"), std::string::npos) << error.out;
}

// A player's whole visit, by the game's own controls: level 20's board as an ordinary level
// (no arrangement of its own, no tutorial), the phase solution built from the palette and the
// module panel, run, the results confirmed; the record then holds the score, verified.
TEST(Cli, AReplayBuildsLevel20sPhaseSolutionAndSavesItsScore) {
    const ScratchDir dir("replay20");
    json level = json::parse(
        slurp(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels/level-020.json"));
    level["level"] = 21;
    for (const char* key : {"tutorial", "anchors", "tutorialArea", "hints", "tips"})
        level.erase(key);
    // Level 21 is the one level in this folder, and the replay names it with --level. The file is
    // thus the folder's own, so its score may be saved, unlike that of a board passed with
    // --level-file.
    makeDataDir(dir, {{21, level.dump(2)}});
    const std::string profile = " --profile '" + (dir.path / "profile").string() + "'";
    const std::string script = (std::filesystem::path(HEXMACHINA_TEST_DATA_DIR).parent_path() /
                                "scripts" / "build_level20_phase.txt")
                                   .string();
    const Ran r =
        hexmachinaWith(dir.path.string(), "replay '" + script + "' --level 21 --json" + profile +
                                              " --shots '" + (dir.path / "shots").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const json end = outcome(r);
    EXPECT_EQ(end["view"], "LevelSelect") << "the tally hands the score over and leaves the level";
    EXPECT_EQ(end["shots"].size(), 4u);
    const auto& sounds = end["sounds"];
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "LevelSuccessPlay"), sounds.end());
    // One sound for each unit of score: the count of 7 must equal the best score read from the
    // record below.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "CalcPlay"), 7)
        << "the tally counts out the budget left";

    // A second run of the program reads the profile, which shows that the score was written to
    // disk and didn't just live in the replay.
    const Ran p = hexmachinaWith(dir.path.string(), "progress --json" + profile);
    ASSERT_EQ(p.exitCode, 0);
    const json progress = outcome(p);
    bool found = false;
    for (const auto& row : progress["levels"]) {
        if (row["level"] != 21) continue;
        found = true;
        EXPECT_EQ(row["best"], 7);
        EXPECT_EQ(row["verified"], true);
        EXPECT_EQ(row["versions"][0], true) << "version A keeps the machine";
    }
    EXPECT_TRUE(found) << p.out;
}

// The program defines only the subcommands a command line names, yet its help lists them all,
// also when a subcommand's name stands on the line as an option's value.
TEST(Cli, HelpListsEverySubcommandWhateverElseTheLineNames) {
    // In the last two lines "run" and "design" are values of options, not commands, so they must
    // not narrow the list that help prints.
    for (const char* args : {"--help", "--profile run --help", "--player design -h"}) {
        SCOPED_TRACE(args);
        const Ran r = hexmachina(args);
        EXPECT_EQ(r.exitCode, 0);
        // A match needs a new line, two spaces, the name and a space, so a name that merely occurs
        // in a description doesn't count as listed.
        for (const char* name :
             {"run", "progress", "verify", "render", "watch", "design", "cloud", "replay", "solve"})
            EXPECT_NE(r.out.find("\n  " + std::string(name) + " "), std::string::npos)
                << name << " missing from:\n"
                << r.out;
    }
}
