/*
 * Checks how level records are written, read back and judged. Most tests start a session on an
 * in-memory store, whose first step fills in the built-in records, then save through the data
 * manager and compare the stored text or the progress worked out from it. A record is a line of
 * fields joined by plus signs: best score, three arrangements, their three scores and an integrity
 * value, with E for an empty arrangement and 99 for no score. The last test takes the same path
 * through the real program, with a profile directory on disk.
 */
#include "persistence/data_manager.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "persistence/level_record.hpp"
#include "persistence/progress.hpp"
#include "platform/game_config.hpp"
#include "platform/memory_settings_store.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Three modules joined by asterisks. The literal is split inside a number, and the compiler joins
// the halves back into 14.57.
constexpr const char* kLevel20Fixed =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";

// Read from the settings file in the source data directory, so the integrity values expected here
// are computed with the configured key and not a copy of it.
IntegrityKey key() {
    return loadGameConfig(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json")
        .value()
        .integrityKey();
}

// Gives two entries per level, the record at index 2 * (n - 1) and its flag right after. The
// defaults stand out from stored values, so a missing key shows up in a comparison.
std::vector<std::string> allRecords(const SettingsStore& store) {
    std::vector<std::string> out;
    for (int n = 1; n <= kLevelCount; ++n) {
        out.push_back(store.getString(levelRecordKey(n), "<missing>"));
        out.push_back(std::to_string(store.getInt(cloudArrivalFlagKey(n), -1)));
    }
    return out;
}

// A session on the store whose data manager has had its first frame.
std::unique_ptr<GameSession> started(SettingsStore& store) {
    // The session gets a bare pointer to the store, so the store must outlive it; the tests
    // declare it first.
    auto s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
    s->step();
    return s;
}

}  // namespace

TEST(Records, FirstStartWritesEveryRecordOnceAndASecondStartChangesNothing) {
    MemorySettingsStore store;
    // The returned session is dropped at once, so what is checked next is what it left in the
    // store.
    started(store);
    EXPECT_FALSE(store.hasUnsaved()) << "the first start is written to the device";
    const auto first = allRecords(store);
    for (int n = 1; n <= kLevelCount; ++n) {
        EXPECT_EQ(store.getString(levelRecordKey(n), ""), builtInRecord(n)) << "level " << n;
        EXPECT_EQ(store.getInt(cloudArrivalFlagKey(n), -1), 0);
    }
    // Shows that at least one level ships with content, so the loop above does not compare empty
    // records alone.
    EXPECT_NE(builtInRecord(20), kEmptyRecord);
    // Plants a valid record that differs from the built-in one, so that a second start which
    // rewrote it would be noticed.
    store.setString(levelRecordKey(5), "3+E+E+E+3+99+99+" + integrityValue(3, 5, key()));
    store.save();
    started(store);
    auto second = allRecords(store);
    EXPECT_EQ(store.getString(levelRecordKey(5), ""),
              "3+E+E+E+3+99+99+" + integrityValue(3, 5, key()))
        << "existing records are never overwritten";
    // Level 5 has its record at index 8, that is 2 * (5 - 1). Putting the old value back removes
    // the one intended difference, and the rest must match exactly.
    second[8] = first[8];
    EXPECT_EQ(first, second);
}

TEST(Records, CompletingLevel20StoresAVerifiedBestAndTamperingUnverifiesIt) {
    MemorySettingsStore store;
    auto session = started(store);
    const LevelDescription level = loadLevelFile(levelFilePath(session->dataDir(), 20)).value();
    const RunOutcome o = runLevel(*session, level, kLevel20Fixed);
    ASSERT_EQ(o.result, "complete");
    session->dataManager().SaveLevel(*o.score);
    std::vector<int> unlock(kLevelCount, 0);
    Progress p = evaluateProgress(store, key(), unlock);
    EXPECT_EQ(p.levels[19].best, 7);
    EXPECT_TRUE(p.levels[19].verified);
    EXPECT_EQ(p.total, 7);
    EXPECT_EQ(p.solved, 1);

    // A best score raised by hand no longer matches its integrity value.
    std::string record = store.getString(levelRecordKey(20), "");
    // Works because the stored best is the single digit 7. The integrity value at the end of the
    // record still belongs to 7, so a best of 9 is read but adds nothing to the total or the
    // solved count.
    record.replace(0, 1, "9");
    store.setString(levelRecordKey(20), record);
    p = evaluateProgress(store, key(), unlock);
    EXPECT_EQ(p.levels[19].best, 9);
    EXPECT_FALSE(p.levels[19].verified);
    EXPECT_EQ(p.total, 0);
    EXPECT_EQ(p.solved, 0);
}

TEST(Records, ARunThatDoesNotCompleteStoresTheArrangementWithoutAScore) {
    MemorySettingsStore store;
    auto session = started(store);
    const LevelDescription level = levelFromFile("wrong_pattern.json");
    const RunOutcome o = runLevel(*session, level, "PushPull;0;1;True;1;6;9");
    ASSERT_EQ(o.result, "error");
    // 99 stands for no score: it is stored as the best, and the integrity field stays empty.
    session->dataManager().SaveLevel(99);
    const ParsedRecord r = parseLevelRecord(store.getString(levelRecordKey(level.level), ""));
    ASSERT_TRUE(r.clean);
    EXPECT_EQ(r.record.best, 99);
    EXPECT_EQ(r.record.versions[0], "PushPull;0;1;True;1;6;9")
        << "the arrangement as built, not as the run left it";
    EXPECT_TRUE(r.record.integrity.empty());
}

TEST(Records, FixedLevelsKeepOnlyWhatTheyShipWithWhateverWasOnTheBoard) {
    struct Case {
        int level;
        std::string rest;  // fields 1 to 6 after the best score
    };
    // Cutting three characters removes a two-digit best score and its plus sign, leaving the
    // fields from the first arrangement on.
    const std::string b14(builtInRecord(14)), b20(builtInRecord(20)), b47(builtInRecord(47));
    const std::vector<Case> cases = {
        {1, "E+E+E+99+99+99"}, {2, "E+E+E+99+99+99"}, {4, "E+E+E+99+99+99"},
        {6, "E+E+E+99+99+99"}, {8, "E+E+E+99+99+99"}, {27, "E+E+E+99+99+99"},
        {14, b14.substr(3)},   {20, b20.substr(3)},   {47, b47.substr(3)},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        auto session = started(store);
        DataManager& dm = session->dataManager();
        // Assigns through the returned reference, which selects the level without opening it; the
        // arrangements are then set by hand.
        DataManager::currentLevel(session->world()) = c.level;
        dm.strA = "";
        dm.strB = "PushPull;60;1;True;2;6;9";
        dm.currentVersion = 2;
        // The arrangement in strB must not reach the record of a fixed level, though the score
        // still counts. The higher score wins and 99 is no score: level 1 stores 4, level 20 keeps
        // 7 over 4.
        dm.SaveLevel(4);
        // Level 20's shipped version A score of 7 counts towards the best.
        const int best = c.level == 20 ? 7 : 4;
        EXPECT_EQ(store.getString(levelRecordKey(c.level), ""),
                  std::to_string(best) + "+" + c.rest + "+" + integrityValue(best, c.level, key()))
            << "level " << c.level;
    }
}

TEST(Records, AnUnreadableRecordIsKeptBeforeItIsReplaced) {
    MemorySettingsStore store;
    auto session = started(store);
    const LevelDescription level = levelFromFile("into_blocked.json");
    // Written after the session has started, so the first start cannot replace it. It has three
    // fields, and the best score is not a number.
    store.setString(levelRecordKey(level.level), "oops+PushPull;0;1;True;1;6;9+E");
    store.save();
    session->provideLevel(level);
    ASSERT_TRUE(session->openLevel(level.level));
    EXPECT_EQ(session->dataManager().strA, "PushPull;0;1;True;1;6;9") << "what can be read is read";
    session->dataManager().SaveLevel(99);
    // The old text is kept character for character under its own key, while the level's key gets a
    // readable record.
    EXPECT_EQ(store.getString("Backup-Level-" + std::to_string(level.level), ""),
              "oops+PushPull;0;1;True;1;6;9+E");
    EXPECT_TRUE(parseLevelRecord(store.getString(levelRecordKey(level.level), "")).clean);
}

TEST(Records, CommandLineSavesAndReportsProgress) {
    // The process id keeps test processes running at the same time out of each other's profile.
    const auto profile =
        std::filesystem::temp_directory_path() / ("hm-profile-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the removal at the end, so an earlier process with the same
    // id may have left a directory behind.
    std::filesystem::remove_all(profile);
    auto sh = [&](const std::string& args) {
        // Error output is merged into the result so that it appears in failure messages. It would
        // also end up in the text parsed as JSON, so the progress command has to keep it empty.
        const std::string cmd = std::string(HEXMACHINA_BINARY) + " " + args + " --profile " +
                                profile.string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        // If popen fails, the -1 gives a nonzero exit status, and the ASSERT on the code stops the
        // test.
        const int rc = p ? pclose(p) : -1;
        return std::make_pair(WEXITSTATUS(rc), out);
    };
    // The single quotes are needed because the shell would otherwise treat the semicolons as
    // command ends and the asterisks as patterns.
    auto [rc, out] = sh(std::string("run 20 --save --json --solution '") + kLevel20Fixed + "'");
    ASSERT_EQ(rc, 0) << out;
    // A second process, so the result can come only from what the first one saved in the profile.
    auto [prc, progress] = sh("progress --json");
    ASSERT_EQ(prc, 0) << progress;
    const auto j = nlohmann::json::parse(progress);
    ASSERT_EQ(j["levels"].size(), static_cast<std::size_t>(kLevelCount));
    EXPECT_EQ(j["levels"][19]["best"], 7);
    EXPECT_EQ(j["levels"][19]["verified"], true);
    EXPECT_EQ(j["levels"][19]["open"], true);
    EXPECT_EQ(j["levels"][19]["versions"], nlohmann::json::array({true, false, false}));
    // Level 1 has no score, and the report gives null for that instead of the stored 99.
    EXPECT_EQ(j["levels"][0]["best"], nullptr);
    EXPECT_EQ(j["total"], 7);
    EXPECT_EQ(j["solved"], 1);
    std::filesystem::remove_all(profile);
}
