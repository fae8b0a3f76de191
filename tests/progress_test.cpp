/*
 * Stores level records in memory, evaluates the player's progress from them and checks totals,
 * solved counts and open levels. The fixture first writes the first-start records, then a test
 * replaces some with signed, altered or unreadable ones, and each evaluation reads the store
 * afresh. Records are walked in level order: a verified best adds to the total, while a readable
 * best that fails verification sets the total back to 0. The last test passes records and unlock
 * counts directly, without a store.
 */
#include "persistence/progress.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "persistence/level_record.hpp"
#include "platform/memory_settings_store.hpp"

namespace hm {
namespace {

// Signing and evaluation must use this same key, or no record here would verify.
const IntegrityKey kKey{"0123456789a", "bcdefghijklm"};

// Unlock counts of a small menu: level n needs n - 3 solved levels, the first three none.
std::vector<int> unlockCounts() {
    std::vector<int> counts;
    // Index 0 belongs to level 1. Level 6 thus needs 3 solved levels and level 7 needs 4, the pair
    // the tests use to see exactly where unlocking stops.
    for (int level = 1; level <= kLevelCount; ++level) counts.push_back(std::max(0, level - 3));
    return counts;
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureFirstStartRecords(store_); }

    // Replaces the level's record with one that verifies: the level number goes into the integrity
    // value, so the text is good for this level only.
    void solve(int level, int best) {
        LevelRecord record;
        record.best = best;
        record.scores[0] = best;
        record.versions[0] = "PushPull;0;1;True;1;6;10.59";
        store_.setString(levelRecordKey(level), formatLevelRecord(record, level, kKey));
    }
    Progress evaluate() { return evaluateProgress(store_, kKey, unlockCounts()); }

    MemorySettingsStore store_;
};

TEST_F(ProgressTest, FreshGameOpensOnlyLevelsNeedingNothing) {
    const Progress progress = evaluate();
    EXPECT_EQ(progress.total, 0);
    EXPECT_EQ(progress.solved, 0);
    EXPECT_FALSE(progress.downloadReady);
    ASSERT_EQ(progress.levels.size(), static_cast<std::size_t>(kLevelCount));
    for (const LevelProgress& level : progress.levels) {
        EXPECT_EQ(level.open, level.level <= 3) << level.level;
        EXPECT_FALSE(level.solvedShown);
        EXPECT_FALSE(level.verified);
        EXPECT_EQ(level.best, kNoScore);
    }
}

// The total is 4 + 0 + 6 = 10. Three solved levels open level 6 but not level 7, and level 14
// counts although levels before it are unsolved.
TEST_F(ProgressTest, VerifiedScoresAddUpAndUnlock) {
    solve(1, 4);
    solve(2, 0);  // a real score of 0 still counts as solved
    solve(14, 6);
    const Progress progress = evaluate();
    EXPECT_EQ(progress.total, 10);
    EXPECT_EQ(progress.solved, 3);
    for (int level : {1, 2, 14}) {
        EXPECT_TRUE(progress.levels[level - 1].verified) << level;
        EXPECT_TRUE(progress.levels[level - 1].solvedShown) << level;
    }
    EXPECT_EQ(progress.levels[13].best, 6);
    EXPECT_TRUE(progress.levels[5].open);   // needs 3
    EXPECT_FALSE(progress.levels[6].open);  // needs 4
}

TEST_F(ProgressTest, TamperedBestScoreIsShownButRestartsTheTotalAndUnlocksNothing) {
    solve(1, 4);
    solve(2, 5);
    solve(4, 2);
    // Saved after level 4 on purpose or not, level 3 is still evaluated before it: the order of
    // the levels counts, not that of saving.
    solve(3, 3);
    // Raise level 3's best without a matching integrity value.
    std::string record = store_.getString(levelRecordKey(3), "");
    // The best is the single digit at the front, so 3 becomes 9 while the integrity value at the
    // end still belongs to 3.
    record.replace(0, 1, "9");
    store_.setString(levelRecordKey(3), record);

    const Progress progress = evaluate();
    const LevelProgress& tampered = progress.levels[2];
    EXPECT_TRUE(tampered.solvedShown);
    EXPECT_TRUE(tampered.open);
    EXPECT_EQ(tampered.best, 9);
    EXPECT_FALSE(tampered.verified);
    EXPECT_EQ(progress.total, 2);           // 4 + 5 dropped at level 3, then level 4 adds 2
    EXPECT_EQ(progress.solved, 3);          // levels 1, 2 and 4
    EXPECT_TRUE(progress.levels[5].open);   // needs 3
    EXPECT_FALSE(progress.levels[6].open);  // needs 4: the tampered level does not count
}

// Level 6 gets level 5's record unchanged, so only the level number can make it fail. The 6 points
// of level 5 are dropped there, leaving a total of 0, but level 5 stays counted as solved.
TEST_F(ProgressTest, IntegrityValueOfAnotherLevelDoesNotVerify) {
    solve(5, 6);
    store_.setString(levelRecordKey(6), store_.getString(levelRecordKey(5), ""));
    const Progress progress = evaluate();
    EXPECT_TRUE(progress.levels[4].verified);
    EXPECT_FALSE(progress.levels[5].verified);
    EXPECT_TRUE(progress.levels[5].solvedShown);
    EXPECT_EQ(progress.total, 0);
    EXPECT_EQ(progress.solved, 1);
}

// The texts cover a word, an empty record, a number too large for an int and a leading zero.
// Unlike a readable best that fails verification, these leave the total alone: level 1's 4 points
// remain.
TEST_F(ProgressTest, UnreadableBestScoreCountsAsNoScore) {
    solve(1, 4);
    for (const char* record :
         {"abc+E+E+E+99+99+99", "", "9999999999999+E+E+E+99+99+99+x", "07+E+E+E+99+99+99+x"}) {
        SCOPED_TRACE(record);
        store_.setString(levelRecordKey(2), record);
        const Progress progress = evaluate();
        EXPECT_EQ(progress.levels[1].best, kNoScore);
        EXPECT_FALSE(progress.levels[1].solvedShown);
        EXPECT_TRUE(progress.levels[1].open);  // needs 0
        EXPECT_EQ(progress.total, 4);
        EXPECT_EQ(progress.solved, 1);
    }
    // A missing key gives the same result as an unreadable record.
    store_.deleteKey(levelRecordKey(3));
    EXPECT_EQ(evaluate().levels[2].best, kNoScore);
}

TEST_F(ProgressTest, DownloadIsReadyOnlyWhenAnArrivalFlagIsOne) {
    // The last level's flag is used, so a search that stopped short of it would fail here.
    store_.setInt(cloudArrivalFlagKey(kLevelCount), 2);
    EXPECT_FALSE(evaluate().downloadReady);
    store_.setInt(cloudArrivalFlagKey(kLevelCount), 1);
    EXPECT_TRUE(evaluate().downloadReady);
}

// Level 2 has no unlock count but a verified best, which alone opens it. Level 3 has neither and
// stays locked.
TEST(ProgressSpanTest, LevelsWithoutAnUnlockCountStayLockedUnlessSolved) {
    LevelRecord solved;
    solved.best = 3;
    const std::vector<std::string> records{
        std::string(kEmptyRecord), formatLevelRecord(solved, 2, kKey), std::string(kEmptyRecord)};
    const std::vector<int> counts{0};  // only level 1 is known to the menu
    const Progress progress = evaluateProgress(records, {}, kKey, counts);
    EXPECT_TRUE(progress.levels[0].open);
    EXPECT_TRUE(progress.levels[1].open);
    EXPECT_FALSE(progress.levels[2].open);
    EXPECT_EQ(progress.total, 3);
}

}  // namespace
}  // namespace hm
