/*
 * Pins the text format of saved level records and the rules for updating them. A record joins its
 * fields with "+": the best score, three versions, three version scores and, once there is a best
 * score, an integrity value made from that score, the level and a key. The tests begin with the
 * digest and integrity value, move on to formatting and parsing, then check updatedRecord, which
 * turns an old text and a run's result into the next text. The last groups apply this to an
 * in-memory settings store, where discarding unsaved changes stands in for a crash.
 */
#include "persistence/level_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/md5.hpp"
#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/read_limited.hpp"

namespace hm {
namespace {

// Changing either text invalidates the value pinned in IntegrityValueTest. Expectations built with
// signedTail follow along, because it computes with this same key.
const IntegrityKey kKey{"abcdefghijk", "ABCDEFGHIJKL"};

// Gives field 7 with its separator. The version scores take no part in it, so a level 5 record
// with best 5 and scores 2, 99, 99 still ends in signedTail(5, 5).
std::string signedTail(int best, int level) {
    return "+" + integrityValue(best, level, kKey);
}

// Fields 1 to 6 of a built-in record, with the leading "+".
std::string builtInTail(int level) {
    const std::string_view record = builtInRecord(level);
    // Cutting at the first "+" drops field 0, so a test can put another best score in front. A
    // record without any "+" would make find return npos and substr throw std::out_of_range.
    return std::string(record.substr(record.find('+')));
}

TEST(Md5SumTest, MatchesPublishedVectors) {
    // MD5 appends one marker byte and an eight-byte length, then fills up to a multiple of 64
    // bytes. So 55 bytes still fit one block (55 + 1 + 8 = 64) and 56 need a second; likewise 119
    // fill two blocks exactly and 120 need a third.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},  // has a 0x00 byte: leading zeros kept
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Around the block size, where the padding and the length take one block or two.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(Md5Sum(text), digest) << '"' << text << '"';
    }
    EXPECT_EQ(Md5Sum(std::string("a\0b", 3)), Md5Sum(std::string("a\0b", 3)));
    // The explicit length 3 matters: built from the literal alone, the string would end at the NUL
    // and equal "a".
    EXPECT_NE(Md5Sum(std::string("a\0b", 3)), Md5Sum("a"));  // bytes after a NUL count
}

TEST(IntegrityValueTest, CoversScoreThenFirstTextThenLevelThenSecondText) {
    // Pinned: records written by earlier builds must keep verifying.
    EXPECT_EQ(integrityValue(3, 5, kKey), "a3311a6eae98c4e26745fee03ea772ba");
    // These pairs differ in a single input, first the level and then the score, so a value that
    // ignored either one would fail.
    EXPECT_NE(integrityValue(5, 1, kKey), integrityValue(5, 2, kKey));
    EXPECT_NE(integrityValue(5, 1, kKey), integrityValue(6, 1, kKey));
    // "1"+"12" and "11"+"2" must not collide through the fixed text between them.
    EXPECT_NE(integrityValue(1, 12, kKey), integrityValue(11, 2, kKey));
    EXPECT_NE(integrityValue(5, 1, kKey),
              integrityValue(5, 1, IntegrityKey{"bbcdefghijk", kKey.second}));
}

TEST(LevelRecordFormatTest, RoundTripsScoredAndUnscoredRecords) {
    LevelRecord scored;
    scored.best = 5;
    scored.versions = {"PushPull;0;1;True;1;6;10.59", "E", "Mover;60;2;False;3;4.62;9.8"};
    scored.scores = {5, 99, 2};
    const std::string text = formatLevelRecord(scored, 12, kKey);
    EXPECT_EQ(text, "5+PushPull;0;1;True;1;6;10.59+E+Mover;60;2;False;3;4.62;9.8+5+99+2" +
                        signedTail(5, 12));
    const ParsedRecord parsed = parseLevelRecord(text);
    EXPECT_TRUE(parsed.clean) << parsed.problem;
    // The text was signed from the best score and the level, while scored itself was never given
    // the value. It has to be filled in before the parsed record can equal it.
    scored.integrity = integrityValue(5, 12, kKey);
    EXPECT_EQ(parsed.record, scored);

    // A default record is the unscored one: its text has seven fields, since an integrity value is
    // written only when there is a best score.
    const LevelRecord unscored;
    EXPECT_EQ(formatLevelRecord(unscored, 3, kKey), kEmptyRecord);
    EXPECT_TRUE(parseLevelRecord(kEmptyRecord).clean);
    EXPECT_EQ(parseLevelRecord(kEmptyRecord).record, unscored);
}

TEST(LevelRecordFormatTest, BuiltInRecordsParseCleanlyAndFormatBackUnchanged) {
    for (int level : {14, 20, 47, 1, kLevelCount}) {
        const ParsedRecord parsed = parseLevelRecord(builtInRecord(level));
        EXPECT_TRUE(parsed.clean) << level << ": " << parsed.problem;
        EXPECT_EQ(formatLevelRecord(parsed.record, level, kKey), builtInRecord(level)) << level;
    }
    // Level 20 ships with 7 as its first version score. The update tests depend on it: leaving
    // that level unsolved from version 2 lifts the best from 99 to 7.
    EXPECT_EQ(parseLevelRecord(builtInRecord(20)).record.scores[0], 7);
    EXPECT_EQ(builtInRecord(13), kEmptyRecord);
}

TEST(LevelRecordFormatTest, NeverWritesAVersionThatWouldSplitTheRecord) {
    LevelRecord record;
    // An empty version would leave a blank field, and "a+b" would split in two and push the later
    // fields one place along. Both are written as E, which keeps the count at seven.
    record.versions = {"", "a+b", "PushPull;0;1;True;1;6;6"};
    EXPECT_EQ(formatLevelRecord(record, 9, kKey), "99+E+E+PushPull;0;1;True;1;6;6+99+99+99");
}

// One damaged or odd text with what must be salvaged from it. Fields that are missing or
// unreadable fall back one by one, so the readable ones beside them survive.
struct ParseCase {
    std::string text;
    int best;
    std::array<int, 3> scores;
    // Expected versions[1]. A missing version reads as E, but one that is present and empty stays
    // empty, as the row of plus signs shows.
    std::string versionB;
    bool clean;
};

TEST(LevelRecordParseTest, ToleratesDamagedRecords) {
    // Has the length of an integrity value but is not computed from anything. parseLevelRecord
    // gets neither key nor level, so clean speaks only for the form; whether the value matches is
    // decided in updatedRecord.
    const std::string hash(32, 'a');
    // Clean means seven fields with best 99, or eight with a real best. Numbers must be in plain
    // form and fit an int: "007", "-0", " 2", "2x" and 2147483648 each read as 99, while -4 and
    // 2147483647 are kept. In the row starting "+5", field 0 is empty and the 5 lands in the first
    // version, so the best is 99 although there are eight fields.
    const ParseCase cases[] = {
        {"", 99, {99, 99, 99}, "E", false},
        {"5", 5, {99, 99, 99}, "E", false},
        {"99+A+B", 99, {99, 99, 99}, "B", false},
        {"99+E+E+E+99+99+99", 99, {99, 99, 99}, "E", true},
        {"99+E+E+E+99+99+99+" + hash, 99, {99, 99, 99}, "E", false},
        {"4+E+X+E+4+3+99+" + hash, 4, {4, 3, 99}, "X", true},
        {"4+E+X+E+4+3+99", 4, {4, 3, 99}, "X", false},  // scored but no integrity value
        {"4+E+X+E+4+3+99+" + hash + "+more", 4, {4, 3, 99}, "X", false},
        {"-4+E+E+E+-4+99+99+" + hash, -4, {-4, 99, 99}, "E", true},
        {"99+E+E+E+x+2+-3", 99, {99, 2, -3}, "E", false},
        {"99+E+E+E+2x+ 2+", 99, {99, 99, 99}, "E", false},
        {"2147483647+E+E+E+2147483647+99+99+" + hash, 2147483647, {2147483647, 99, 99}, "E", true},
        {"2147483648+E+E+E+99999999999999999999+99+99+" + hash, 99, {99, 99, 99}, "E", false},
        {"007+E+E+E+07+99+99+" + hash, 99, {99, 99, 99}, "E", false},
        {"-0+E+E+E+-+99+99+" + hash, 99, {99, 99, 99}, "E", false},
        {"+5+E+E+99+99+99+" + hash, 99, {99, 99, 99}, "E", false},
        {"++++++++++++", 99, {99, 99, 99}, "", false},
        {std::string("5\0+E", 4), 99, {99, 99, 99}, "E", false},
    };
    for (const ParseCase& c : cases) {
        const ParsedRecord parsed = parseLevelRecord(c.text);
        SCOPED_TRACE("record \"" + c.text + "\"");
        EXPECT_EQ(parsed.record.best, c.best);
        EXPECT_EQ(parsed.record.scores, c.scores);
        EXPECT_EQ(parsed.record.versions[1], c.versionB);
        EXPECT_EQ(parsed.clean, c.clean) << parsed.problem;
        // The two results must agree in both directions: a problem text exists exactly when the
        // record is not clean.
        EXPECT_EQ(parsed.problem.empty(), c.clean);
    }
}

TEST(LevelRecordParseTest, ARecordBeyondTheLimitIsNotRead) {
    // Even a record that would otherwise read cleanly: its versions are not split or kept.
    const std::string huge =
        "5+" + std::string(kMaxInputBytes, 'x') + "+E+E+5+99+99+" + std::string(32, 'a');
    const ParsedRecord parsed = parseLevelRecord(huge);
    EXPECT_FALSE(parsed.clean);
    EXPECT_NE(parsed.problem.find("larger than 1 MB"), std::string::npos) << parsed.problem;
    // The text starts with 5, yet the best is kNoScore: the size check comes before any field is
    // taken over.
    EXPECT_EQ(parsed.record.best, kNoScore);
    EXPECT_EQ(parsed.record.versions[0], "E");
}

TEST(LevelRecordParseTest, KeepsTheStoredBestScoreText) {
    // best would read 99 both for "abc" and for a stored 99. The raw text and bestIsNumber let a
    // caller tell an unreadable score from an absent one.
    EXPECT_EQ(parseLevelRecord("abc+E+E+E+99+99+99+x").bestText, "abc");
    EXPECT_FALSE(parseLevelRecord("abc+E+E+E+99+99+99+x").bestIsNumber);
    EXPECT_EQ(parseLevelRecord("12+E+E+E+99+99+99+x").bestText, "12");
    EXPECT_TRUE(parseLevelRecord("12+E+E+E+99+99+99+x").bestIsNumber);
}

// Higher is better, but 99 means no score and must be left out before taking the maximum. With
// {99, 3, 99} a plain maximum would give 99 instead of 3. Zero is a real score and beats having
// none.
TEST(NewBestScoreTest, TakesTheLargestRealScore) {
    EXPECT_EQ(newBestScore(99, {99, 99, 99}), 99);
    EXPECT_EQ(newBestScore(99, {99, 3, 99}), 3);
    EXPECT_EQ(newBestScore(5, {2, 99, 99}), 5);
    EXPECT_EQ(newBestScore(0, {99, 99, 99}), 0);
    EXPECT_EQ(newBestScore(1, {0, 4, 2}), 4);
}

struct UpdateCase {
    const char* name;
    std::string oldRecord;
    // Arrangements of the three versions as the game holds them. Both "" and "E" count as empty.
    std::array<std::string, 3> slots;
    // Counts from 1, so 2 writes the second version score. With 0 no version matches and the run's
    // points are not stored, not even as the best.
    int currentVersion;
    // Points of this run, or 99 when the level is left without completing it.
    int pts;
    int level;
    std::string expected;
};

TEST(UpdatedRecordTest, FollowsTheSaveRules) {
    const std::string a = "PushPull;0;1;True;1;6;10.59";
    const std::string b = "Mover;60;1;False;2;4.62;9.8";
    // The version played takes the run's score even if that is lower, while a verified best never
    // drops: best 5 and a run of 2 give scores 2, 99, 99 and still best 5. A run of 7 in version 2
    // gives 5, 7, 99 and best 7, signed anew. An empty version cannot hold a score, so completing
    // one raises the best but stores 99 beside E.
    const UpdateCase cases[] = {
        {"leaving a never-completed level keeps seven fields",
         std::string(kEmptyRecord),
         {a, "", ""},
         1,
         99,
         5,
         "99+" + a + "+E+E+99+99+99"},
        {"first completion",
         std::string(kEmptyRecord),
         {a, "", ""},
         1,
         3,
         5,
         "3+" + a + "+E+E+3+99+99" + signedTail(3, 5)},
        {"leaving from an empty version keeps the record",
         "3+" + a + "+E+E+3+99+99" + signedTail(3, 5),
         {a, "", ""},
         2,
         99,
         5,
         "3+" + a + "+E+E+3+99+99" + signedTail(3, 5)},
        {"leaving from a version with an arrangement scores it 99",
         "3+" + a + "+E+E+3+99+99" + signedTail(3, 5),
         {a, b, ""},
         2,
         99,
         5,
         "3+" + a + "+" + b + "+E+3+99+99" + signedTail(3, 5)},
        {"a lower score keeps the best and stores the version score",
         "5+" + a + "+E+E+5+99+99" + signedTail(5, 5),
         {a, "", ""},
         1,
         2,
         5,
         "5+" + a + "+E+E+2+99+99" + signedTail(5, 5)},
        {"a better version score raises the best",
         "5+" + a + "+" + b + "+E+5+99+99" + signedTail(5, 5),
         {a, b, ""},
         2,
         7,
         5,
         "7+" + a + "+" + b + "+E+5+7+99" + signedTail(7, 5)},
        {"an emptied version loses its score",
         "5+" + a + "+" + b + "+E+5+4+99" + signedTail(5, 9),
         {a, "E", ""},
         3,
         99,
         9,
         "5+" + a + "+E+E+5+99+99" + signedTail(5, 9)},
        {"a completed empty version is stored as E with 99",
         std::string(kEmptyRecord),
         {"", "", ""},
         1,
         4,
         9,
         "4+E+E+E+99+99+99" + signedTail(4, 9)},
        {"an unreadable old record counts as unscored",
         "garbage",
         {a, "", ""},
         1,
         99,
         9,
         "99+" + a + "+E+E+99+99+99"},
        {"an unknown current version stores no score",
         std::string(kEmptyRecord),
         {a, "", ""},
         0,
         6,
         9,
         "99+" + a + "+E+E+99+99+99"},
        {"a version that would split the record keeps the stored one",
         "2+" + b + "+E+E+2+99+99" + signedTail(2, 9),
         {"x+y", "", ""},
         1,
         99,
         9,
         "2+" + b + "+E+E+2+99+99" + signedTail(2, 9)},
        {"level 27 keeps only the best score",
         std::string(kEmptyRecord),
         {a, b, a},
         2,
         4,
         27,
         "4+E+E+E+99+99+99" + signedTail(4, 27)},
        {"level 14 keeps its built-in arrangement",
         std::string(builtInRecord(14)),
         {a, b, ""},
         1,
         3,
         14,
         "3" + builtInTail(14) + signedTail(3, 14)},
        {"leaving level 14 unsolved changes nothing",
         std::string(builtInRecord(14)),
         {a, "", ""},
         1,
         99,
         14,
         std::string(builtInRecord(14))},
        {"level 20's stored 7 counts when leaving from another version",
         std::string(builtInRecord(20)),
         {a, b, ""},
         2,
         99,
         20,
         "7" + builtInTail(20) + signedTail(7, 20)},
        {"level 47 keeps its built-in arrangement",
         std::string(builtInRecord(47)),
         {a, "", ""},
         1,
         5,
         47,
         "5" + builtInTail(47) + signedTail(5, 47)},
    };
    for (const UpdateCase& c : cases) {
        EXPECT_EQ(updatedRecord(c.oldRecord, c.slots, c.currentVersion, c.pts, c.level, kKey),
                  c.expected)
            << c.name;
    }
}

// A score edited into a record by hand (or taken from a forged cloud copy) must never come out
// of a save signed: only what the record can vouch for counts, and the run's own score.
TEST(UpdatedRecordTest, OnlyScoresTheRecordCanVouchForAreSigned) {
    const std::string a = "PushPull;0;1;True;1;6;10.59";
    const std::string b = "Mover;60;1;False;2;4.62;9.8";
    // Level 5 solved once with 6 in version A, then field 0 raised to 50 by hand.
    const std::string tampered = "50+" + a + "+E+E+6+99+99" + signedTail(6, 5);
    // The tampered text says 50 but carries the value for 6, so its best is discarded and its
    // version scores cannot replace it: a run of 2 gives best 2. Under a verified best of 3, a
    // version score of 50 stays in its field but does not raise the best. Level 20's built-in 7 is
    // the exception and counts even above a verified 3, whereas a 9 in the same field does not.
    const UpdateCase cases[] = {
        {"a tampered best is dropped on leaving",
         tampered,
         {a, "", ""},
         1,
         99,
         5,
         "99+" + a + "+E+E+99+99+99"},
        {"a tampered best lends no trust to the version scores",
         tampered,
         {a, b, ""},
         2,
         99,
         5,
         "99+" + a + "+" + b + "+E+6+99+99"},
        {"a tampered best then a worse run keeps the run's score",
         tampered,
         {a, "", ""},
         1,
         2,
         5,
         "2+" + a + "+E+E+2+99+99" + signedTail(2, 5)},
        {"a tampered best then a better run keeps the run's score",
         tampered,
         {a, "", ""},
         1,
         60,
         5,
         "60+" + a + "+E+E+60+99+99" + signedTail(60, 5)},
        {"a best signed for another level is not this level's",
         "6+" + a + "+E+E+6+99+99" + signedTail(6, 7),
         {a, "", ""},
         1,
         99,
         5,
         "99+" + a + "+E+E+99+99+99"},
        {"a version score above the verified best does not count",
         "3+" + a + "+" + b + "+E+3+50+99" + signedTail(3, 5),
         {a, b, ""},
         1,
         99,
         5,
         "3+" + a + "+" + b + "+E+99+50+99" + signedTail(3, 5)},
        {"a version score on an unscored record does not count",
         "99+" + a + "+" + b + "+E+99+50+99",
         {a, b, ""},
         1,
         99,
         5,
         "99+" + a + "+" + b + "+E+99+50+99"},
        {"level 20's built-in 7 still counts above a verified best",
         "3" + builtInTail(20) + signedTail(3, 20),
         {a, b, ""},
         2,
         99,
         20,
         "7" + builtInTail(20) + signedTail(7, 20)},
        {"level 20's version score raised by hand does not count",
         "99+PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;"
         "1;7.38;14.57+E+E+9+99+99",
         {a, b, ""},
         2,
         99,
         20,
         std::string(builtInRecord(20))},
    };
    for (const UpdateCase& c : cases) {
        EXPECT_EQ(updatedRecord(c.oldRecord, c.slots, c.currentVersion, c.pts, c.level, kKey),
                  c.expected)
            << c.name;
    }
}

TEST(UpdatedRecordTest, FixedLevelsDropTheArrangements) {
    const std::array<std::string, 3> slots{"PushPull;0;1;True;1;6;6", "", ""};
    // These fixed levels have no arrangement of their own, so the played one is dropped and the
    // points survive only as the best score.
    for (int level : {1, 2, 4, 6, 8, 27}) {
        EXPECT_TRUE(isFixedLevel(level));
        EXPECT_EQ(updatedRecord(kEmptyRecord, slots, 1, 6, level, kKey),
                  "6+E+E+E+99+99+99" + signedTail(6, level))
            << level;
    }
    for (int level : {14, 20, 47}) {
        EXPECT_TRUE(isFixedLevel(level));
        // The run scores 8 because level 20 already brings a 7; anything above that gives the
        // three levels the same expected form.
        EXPECT_EQ(updatedRecord(builtInRecord(level), slots, 1, 8, level, kKey),
                  "8" + builtInTail(level) + signedTail(8, level))
            << level;
    }
    // Apart from the last level, these are direct neighbours of fixed ones, which catches a range
    // test where single levels are meant.
    for (int level : {3, 5, 7, 13, 21, 26, 28, 46, 48, kLevelCount}) {
        EXPECT_FALSE(isFixedLevel(level)) << level;
        EXPECT_EQ(updatedRecord(kEmptyRecord, slots, 1, 6, level, kKey),
                  "6+" + slots[0] + "+E+E+6+99+99" + signedTail(6, level))
            << level;
    }
}

TEST(VersionSlotsTest, EmptyVersionsBecomeEmptySlots) {
    // Translates the stored E back to an empty slot, the form in which saveLevelRecord is handed
    // versions below.
    const auto slots = versionSlots(parseLevelRecord("3+A;1+E+C;2+3+99+99+h").record);
    EXPECT_EQ(slots, (std::array<std::string, 3>{"A;1", "", "C;2"}));
}

TEST(FirstStartTest, CreatesMissingRecordsAndFlagsOnly) {
    MemorySettingsStore store;
    store.setString("Level-3", "4+X+E+E+4+99+99+h");
    store.setInt("L-3", 1);
    // Saving first makes level 3 part of what discardUnsaved goes back to, so its survival below
    // is due to the first start leaving it alone.
    store.save();

    EXPECT_TRUE(ensureFirstStartRecords(store));
    EXPECT_FALSE(store.hasUnsaved());
    store.discardUnsaved();  // what a crash right now would keep
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE(level);
        if (level == 3) continue;
        // The "" fallback makes a missing key fail here, because a built-in record is not empty.
        EXPECT_EQ(store.getString(levelRecordKey(level), ""), builtInRecord(level));
        EXPECT_EQ(store.getInt(cloudArrivalFlagKey(level)), 0);
    }
    EXPECT_EQ(store.getString("Level-3", ""), "4+X+E+E+4+99+99+h");
    EXPECT_EQ(store.getInt("L-3", 0), 1);
    EXPECT_NE(store.getString("Level-14", ""), kEmptyRecord);
    EXPECT_FALSE(store.hasKey("Level-122"));

    // With every record in place there is nothing to create, which the false result reports.
    EXPECT_FALSE(ensureFirstStartRecords(store));
    EXPECT_EQ(store.getString("Level-3", ""), "4+X+E+E+4+99+99+h");
}

class RecordBackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this, so it must not outlive the fixture; TearDown puts the previous
        // one back. Lines arrive as views and are copied into strings, so that tests can read them
        // later.
        previous_ = setLogSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override { setLogSink(previous_); }

    MemorySettingsStore store_;
    std::vector<std::string> log_;
    LogSink previous_;
};

TEST_F(RecordBackupTest, UnreadableRecordIsKeptWithTheNewOneInOneSave) {
    store_.setString("Level-5", "garbage");
    store_.save();
    // Taken after the setup save, so the difference below counts only what saveLevelRecord does.
    const int saves = store_.saveCount();

    EXPECT_TRUE(saveLevelRecord(store_, 5, {"A;1", "", ""}, 1, 99, kKey));
    // Backup and new record must share a single save. With two, a crash in between could leave the
    // store with one change but not the other.
    EXPECT_EQ(store_.saveCount(), saves + 1);
    store_.discardUnsaved();
    EXPECT_EQ(store_.getString("Backup-Level-5", ""), "garbage");
    EXPECT_EQ(store_.getString("Level-5", ""), "99+A;1+E+E+99+99+99");
    // Stops the test here if nothing was logged, since log_[0] would then be out of range.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Backup-Level-5"), std::string::npos);

    // A clean record is overwritten without a backup.
    EXPECT_TRUE(saveLevelRecord(store_, 5, {"A;2", "", ""}, 1, 99, kKey));
    // The first save already used the plain backup key, so a second backup would show up under the
    // "-2" name.
    EXPECT_FALSE(store_.hasKey("Backup-Level-5-2"));
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(RecordBackupTest, EachDifferentTextGetsItsOwnBackupKey) {
    EXPECT_TRUE(backupUnreadableRecord(store_, 7, "first"));
    EXPECT_TRUE(backupUnreadableRecord(store_, 7, "second"));
    // The text "first" is already kept under the plain key, so this call succeeds without adding a
    // third one. Repeated failures on one record therefore do not fill the store.
    EXPECT_TRUE(backupUnreadableRecord(store_, 7, "first"));
    EXPECT_EQ(store_.getString("Backup-Level-7", ""), "first");
    EXPECT_EQ(store_.getString("Backup-Level-7-2", ""), "second");
    EXPECT_FALSE(store_.hasKey("Backup-Level-7-3"));
}

TEST_F(RecordBackupTest, MissingRecordNeedsNoBackup) {
    // An empty text does not parse cleanly either, but here the key is absent and there is nothing
    // to preserve.
    EXPECT_TRUE(saveLevelRecord(store_, 9, {"", "", ""}, 1, 3, kKey));
    EXPECT_FALSE(store_.hasKey("Backup-Level-9"));
    EXPECT_EQ(store_.getString("Level-9", ""), "3+E+E+E+99+99+99" + signedTail(3, 9));
}

}  // namespace
}  // namespace hm
