/*
 * Checks how a level record from the cloud is combined with the local one, first as a plain
 * function on two texts and then through game instances that share a store. An upload by one
 * instance reaches another as an event, which is handled on that instance's next frame: the copy
 * is parked beside the record and a flag is set. The record itself changes only when the download
 * runs, and the merged text then goes back up. The helpers at the top build both sides' records so
 * that a result shows which side each part came from. Later tests cover refused texts, ignored
 * keys, late starts and the panel's timed return.
 */
#include "persistence/cloud_sync.hpp"

#include <gtest/gtest.h>

#include "cloud_support.hpp"
#include "persistence/progress.hpp"
#include "platform/message_tap.hpp"
#include "platform/redis/redis_cloud.hpp"
#include "presentation/cloud_download.hpp"
#include "redis_server.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// The integrity value is computed from the best score and the level together, so records built by
// the helpers here verify only when stored as level 5.
constexpr int kLevel = 5;
// The two sides carry different arrangements, so a merged record shows whose was taken.
constexpr const char* kCloudArrangement = "PushPull;0;1;True;1;6;10.59";
constexpr const char* kLocalArrangement = "PushPull;60;1;False;1;6;12.18";
// Field 7 of a side whose best score was edited without being signed; each side has its own, so
// a test sees which side's value was kept.
const std::string kForgedCloud(32, 'c');
const std::string kForgedLocal(32, 'f');

// An unsigned side still gets a seventh field, so its record has the right number of fields and
// only the comparison with the true integrity value can tell it apart.
std::string field7(int best, bool isSigned, const std::string& forged) {
    return isSigned ? integrityValue(best, kLevel, cloudTestKey()) : forged;
}

// The version score 4 of the copy stays whatever its best: the versions come from the cloud.
std::string cloudCopy(int best, bool isSigned = true) {
    // For a best of 5 this gives "5", the arrangement, "E", "E", "4", "99", "99" and the integrity
    // value: eight fields, numbered from 0. A best of 99 stops after seven, because an unscored
    // record has nothing to sign.
    std::string text = std::to_string(best) + "+" + kCloudArrangement + "+E+E+4+99+99";
    if (best != kNoScore) text += "+" + field7(best, isSigned, kForgedCloud);
    return text;
}

// The version scores are all 99 here, against the copy's 4, so they too reveal which side's
// versions ended up in the merged record.
std::string localRecord(int best, bool isSigned = true) {
    std::string text = std::to_string(best) + "+" + kLocalArrangement + "+E+E+99+99+99";
    if (best != kNoScore) text += "+" + field7(best, isSigned, kForgedLocal);
    return text;
}

// One case of the merge rule: the best score on each side, whether it is signed, and the expected
// result. When a best is 99 its signed flag has no effect, since the record is then built without
// field 7.
struct MergeRow {
    const char* name;
    int cloud;
    bool cloudSigned;
    int local;
    bool localSigned;
    int best;          // field 0 of the merged record
    char integrityOf;  // 'C' or 'L': whose field 7 is kept; 0: none (seven fields)
};

// clang-format off
const MergeRow kMergeTable[] = {
    {"CloudHigher", 5, true, 3, true, 5, 'C'},
    {"CloudLower", 3, true, 5, true, 5, 'L'},
    {"Equal", 4, true, 4, true, 4, 'L'},
    {"CloudUnscored", 99, true, 4, true, 4, 'L'},
    {"LocalUnscored", 4, true, 99, true, 4, 'C'},
    {"BothUnscored", 99, true, 99, true, 99, 0},
    // A copy whose best does not verify never replaces the local best, however high it is.
    {"ForgedCloudHigher", 50, false, 3, true, 3, 'L'},
    {"ForgedCloudOverUnscored", 50, false, 99, true, 99, 0},
    {"ForgedCloudOverTamperedLocal", 50, false, 40, false, 40, 'L'},
    // A verified copy replaces a local best that does not verify, even a higher or equal one.
    {"SignedCloudOverHigherTamperedLocal", 3, true, 50, false, 3, 'C'},
    {"SignedCloudOverEqualTamperedLocal", 4, true, 4, false, 4, 'C'},
    {"UnscoredCloudKeepsTamperedLocal", 99, true, 50, false, 50, 'L'},
};
// clang-format on

std::string cloudCopy(const MergeRow& row) {
    return cloudCopy(row.cloud, row.cloudSigned);
}
std::string localRecord(const MergeRow& row) {
    return localRecord(row.local, row.localSigned);
}

// Arrangements and version scores come from the copy in every row, even when the local best wins.
// CloudLower (3 against 5) therefore expects a best of 5 and the local integrity value around the
// cloud's arrangement; that value still verifies because it depends on the best and the level, not
// on the arrangement.
std::string expectedMerge(const MergeRow& row) {
    std::string text = std::to_string(row.best) + "+" + kCloudArrangement + "+E+E+4+99+99";
    if (row.integrityOf == 'C') text += "+" + field7(row.cloud, row.cloudSigned, kForgedCloud);
    if (row.integrityOf == 'L') text += "+" + field7(row.local, row.localSigned, kForgedLocal);
    return text;
}

Device::CloudFactory memoryCloud(std::shared_ptr<MemoryCloudAccount> account) {
    return [account](MainThreadQueue& q) { return std::make_unique<MemoryCloudStore>(q, account); };
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const MergeRow& row, std::ostream* os) {
    *os << row.name;
}

// The table through two instances on each kind of embedded store.
enum class Backend { Memory, Sqlite, Redis };

// GoogleTest builds a new fixture for each case, so the account, the folder and the server start
// empty and no record leaks from one row into the next. The devices are locals of the test body
// and are gone before these members are destroyed.
class MergeTable : public testing::TestWithParam<std::tuple<MergeRow, Backend>> {
  protected:
    void SetUp() override {
        // The server is started for the Redis cases alone; a skip raised in SetUp also keeps the
        // test body from running, so cloudFor never sees a server that failed to start.
        if (std::get<1>(GetParam()) != Backend::Redis) return;
        server_ = std::make_unique<RedisServer>();
        if (!server_->ok()) GTEST_SKIP() << server_->why();
    }
    // Devices made from one fixture share its store and differ by name, which is how the SQLite
    // and Redis stores are told whose writes are whose.
    Device::CloudFactory cloudFor(const char* device) {
        switch (std::get<1>(GetParam())) {
            case Backend::Memory:
                return memoryCloud(account_);
            case Backend::Sqlite:
                return sqliteCloud(dir_.path / "cloud.sqlite", device);
            case Backend::Redis:
                break;
        }
        return redisCloud(server_->url(), device);
    }

  private:
    std::shared_ptr<MemoryCloudAccount> account_ = std::make_shared<MemoryCloudAccount>();
    TempDir dir_;
    std::unique_ptr<RedisServer> server_;
};

// GoogleTest requires unique names of letters, digits and underscores, so row and backend are
// simply joined, as in "CloudHigherMemory".
std::string mergeCaseName(const testing::TestParamInfo<std::tuple<MergeRow, Backend>>& info) {
    const Backend b = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + (b == Backend::Memory   ? "Memory"
                                                        : b == Backend::Sqlite ? "Sqlite"
                                                                               : "Redis");
}

}  // namespace

// Applies each row twice: directly to the merge function, then from device a's upload through
// device b's parked copy to b's download and back to a.
TEST_P(MergeTable, TheRecordMergedFromAnotherDeviceFollowsTheTable) {
    const MergeRow& row = std::get<0>(GetParam());
    EXPECT_EQ(mergeCloudCopy(cloudCopy(row), localRecord(row), kLevel, cloudTestKey()).record,
              expectedMerge(row));

    // The same through two game instances of one player.
    Device a(cloudFor("a")), b(cloudFor("b"));
    a.frames();
    b.frames();
    // Both devices are running and idle before any record is written, so b receives the upload as
    // a live change and not as a catch-up at its start.
    settle({&a, &b});
    b.store.setString(levelRecordKey(kLevel), localRecord(row));
    a.store.setString(levelRecordKey(kLevel), cloudCopy(row));
    a.dm().CloudUpload();
    ASSERT_TRUE(settleUntil([&b] { return b.flag(kLevel) == 1; }, {&a, &b}));
    // The flag helper returns -1 for a missing key, so 0 means the key is present and cleared.
    EXPECT_EQ(a.flag(kLevel), 0) << "a device is not told of its own writes";
    EXPECT_EQ(b.store.getString(cloudCopyKey(kLevel), ""), cloudCopy(row));
    EXPECT_EQ(b.record(kLevel), localRecord(row)) << "nothing is applied before the download";

    // Capture begins after the copy has arrived, so the exact comparison below sees only the lines
    // the download writes.
    CloudLogCapture log;
    b.dm().CloudDownload();
    EXPECT_EQ(b.record(kLevel), expectedMerge(row));
    EXPECT_EQ(b.flag(kLevel), 0);
    EXPECT_FALSE(b.store.hasUnsaved()) << "the merge is written to the device";
    std::vector<std::string> expectedLog = {"CloudTemp- = " + cloudCopy(row), "Current Level = 5",
                                            "cloudScore= " + std::to_string(row.cloud),
                                            "localScore= " + std::to_string(row.local)};
    // The extra line is expected only for a scored copy with a wrong integrity value. An unscored
    // copy has no value to check, so it adds none.
    if (row.cloud != kNoScore && !row.cloudSigned)
        expectedLog.push_back(
            "cloud: the best score of the copy of level 5 does not match its "
            "integrity value; the local best stays");
    expectedLog.push_back("newString= " + expectedMerge(row));
    EXPECT_EQ(log.lines, expectedLog);
    const std::string merged = expectedMerge(row);
    // The result is not checked here; on a timeout the comparison below fails and prints both
    // texts.
    settleUntil([&a, &merged] { return a.cloud->read(levelRecordKey(kLevel)) == merged; },
                {&b, &a});
    EXPECT_EQ(a.cloud->read(levelRecordKey(kLevel)), merged) << "merged records go back up";
}

// Twelve rows on three backends make 36 cases.
INSTANTIATE_TEST_SUITE_P(Cloud, MergeTable,
                         testing::Combine(testing::ValuesIn(kMergeTable),
                                          testing::Values(Backend::Memory, Backend::Sqlite,
                                                          Backend::Redis)),
                         mergeCaseName);

// The copy's 5 beats the local 3, and the versions come from the copy anyway, so the result must
// match it character for character, integrity value included.
TEST(CloudMerge, TheCloudCopyWithTheHigherScoreIsKeptUnchanged) {
    const std::string copy =
        scoredRecord(kLevel, 5, std::string(kCloudArrangement) + "+E+E+5+99+99");
    EXPECT_EQ(mergeCloudCopy(copy, localRecord(3), kLevel, cloudTestKey()).record, copy);
}

TEST(CloudMerge, UnusableCopiesAreRefusedAndAnUnreadableLocalBestCountsAsNone) {
    // In order: empty text, a lone number, six fields, a best that is no number, a best with a
    // leading zero, a scored record without its integrity value, and an empty best.
    for (const std::string bad : {"", "5", "5+A+E+E+5+99", "x+A+E+E+99+99+99", "05+A+E+E+5+99+99+i",
                                  "5+A+E+E+5+99+99", "+A+E+E+99+99+99"}) {
        const CloudMerge m = mergeCloudCopy(bad, localRecord(4), kLevel, cloudTestKey());
        EXPECT_FALSE(m.merged) << bad;
        EXPECT_FALSE(m.problem.empty()) << bad;
    }
    // An unreadable local record must not block a good copy: its best counts as 99, so the signed
    // 2 wins and the copy is taken whole.
    const CloudMerge m = mergeCloudCopy(cloudCopy(2), "garbage", kLevel, cloudTestKey());
    ASSERT_TRUE(m.merged);
    EXPECT_EQ(m.localScore, kNoScore);
    EXPECT_EQ(m.record, cloudCopy(2));
}

TEST(CloudKeys, OnlyLevelKeysOfLevelsThatExistNameALevel) {
    EXPECT_EQ(cloudKeyLevel("Level-1"), 1);
    EXPECT_EQ(cloudKeyLevel("Level-121"), 121);
    // Just outside the range 1 to 121, then a leading zero, no digits, trailing text, wrong case
    // or prefix, signs, and a number too large for a 32-bit int.
    for (const char* bad : {"Level-0", "Level-122", "Level-07", "Level-", "Level-5x", "level-5",
                            "L-5", "Level--5", "Level-+5", "CloudTemp-5", "Level-99999999999"})
        EXPECT_FALSE(cloudKeyLevel(bad)) << bad;
}

TEST(CloudSync, IgnoredChangesLeaveEveryLocalKeyAsItWasAndSayWhy) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device b(memoryCloud(account));
    b.frames();
    // A second store on the same account plays the other device. It needs no session of its own,
    // so it can write texts that a game instance would not produce.
    MemoryCloudStore other(b.session->world().mainThread(), account);
    other.initialise();
    b.store.save();
    CloudLogCapture log;
    other.write("Level-6", "5+A+E+E");               // too few fields
    other.write("Level-7", "five+A+E+E+5+99+99+x");  // best score not a number
    other.write("Level-0", cloudCopy(3));            // no such level
    other.write("Settings", "anything");             // not a level record
    b.frames();
    for (int level : {6, 7}) EXPECT_EQ(b.flag(level), 0) << level;
    EXPECT_FALSE(b.store.hasKey(cloudCopyKey(6)));
    EXPECT_FALSE(b.store.hasKey(cloudCopyKey(0)));
    EXPECT_TRUE(log.has("Level-6")) << "one line per ignored change";
    EXPECT_TRUE(log.has("Level-7"));
    EXPECT_TRUE(log.has("\"Level-0\""));
    EXPECT_TRUE(log.has("\"Settings\""));
    b.dm().OnKeyValueStoreChanged(0, nullptr);  // an absent list does nothing
}

TEST(CloudSync, ALevelWhoseFlagIsZeroIsNotTouchedEvenWithAParkedCopy) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device b(memoryCloud(account));
    b.frames();
    // The parked copy's signed 9 would beat this 2 in a merge, so an unchanged record shows that
    // the flag decides, not the scores.
    b.store.setString(levelRecordKey(kLevel), localRecord(2));
    b.store.setString(cloudCopyKey(kLevel), cloudCopy(9));
    b.dm().CloudDownload();
    EXPECT_EQ(b.record(kLevel), localRecord(2));
}

TEST(CloudSync, UploadSkipsEveryRecordStillEqualToABuiltInTextWhicheverLevelHoldsIt) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device a(memoryCloud(account));
    a.frames();
    // Level 3 differs from its own default here, yet must still be skipped, leaving level 9 as the
    // single value in the account.
    a.store.setString(levelRecordKey(3), builtInRecord(47));  // another level's built-in text
    a.store.setString(levelRecordKey(9), localRecord(4));
    a.dm().CloudUpload();
    EXPECT_EQ(account->values.size(), 1u);
    EXPECT_EQ(a.cloud->read(levelRecordKey(9)), localRecord(4));
    const auto before = account->log.size();
    a.dm().CloudUpload();
    EXPECT_EQ(account->log.size(), before) << "an unchanged record is not a change";
}

TEST(CloudSync, SavingALevelUploadsItAndTheOtherInstanceParksItWhileItsMenuShowsTheButton) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device a(memoryCloud(account)), b(memoryCloud(account));
    a.frames();
    b.frames();
    std::vector<std::string> menuHeard;
    b.session->scene().instantiate(
        Template{"LevelsMenu", [&menuHeard](GameObject& o) {
                     o.setTag("LevelsMenu");
                     o.add<Spy>(std::vector<std::string>{"ShowCloudDownload"},
                                [&menuHeard](const std::string& n) { menuHeard.push_back(n); });
                 }});
    DataManager::currentLevel(a.session->world()) = 12;
    a.dm().strA = kCloudArrangement;
    a.dm().SaveLevel(3);
    EXPECT_TRUE(menuHeard.empty()) << "events wait for the next frame";
    b.frames();
    EXPECT_EQ(menuHeard, std::vector<std::string>{"ShowCloudDownload"});
    EXPECT_EQ(b.flag(12), 1);
    EXPECT_EQ(b.store.getString(cloudCopyKey(12), ""), a.record(12));
    EXPECT_FALSE(b.store.hasUnsaved()) << "a parked copy survives a crash";
    EXPECT_EQ(a.flag(12), 0) << "a device is not told of its own writes";
}

TEST(CloudSync, AnInstanceThatWasNotRunningCatchesUpWhenItStarts) {
    auto account = std::make_shared<MemoryCloudAccount>();
    {
        Device a(memoryCloud(account));
        a.frames();
        // The account outlives device a, so the record is already in the cloud when b is created.
        // Progress entries count from 0, which puts level 20 at index 19.
        a.store.setString(levelRecordKey(20), scoredRecord(20, 7, "X+E+E+7+99+99"));
        a.dm().CloudUpload();
    }
    Device b(memoryCloud(account));
    b.frames(2);  // the first frame initialises; the catch-up arrives on the next
    EXPECT_EQ(b.flag(20), 1);
    b.dm().CloudDownload();
    const Progress p = evaluateProgress(b.store, cloudTestKey(), std::vector<int>(121, 0));
    EXPECT_EQ(p.levels[19].best, 7);
    EXPECT_TRUE(p.levels[19].verified);
}

TEST(CloudSync, ATamperedCopyNeverReplacesTheVerifiedLocalBest) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device a(memoryCloud(account)), b(memoryCloud(account));
    a.frames();
    b.frames();
    b.store.setString(levelRecordKey(kLevel), localRecord(2));
    // A best score raised by hand without an integrity value to match.
    std::string tampered = localRecord(2);
    // Only the leading "2" becomes "9"; the integrity value still belongs to 2 and no longer
    // matches.
    tampered.replace(0, 1, "9");
    a.store.setString(levelRecordKey(kLevel), tampered);
    a.dm().CloudUpload();
    b.frames();
    b.dm().CloudDownload();
    EXPECT_EQ(b.record(kLevel), localRecord(2)) << "same arrangements on both sides";
    const Progress p = evaluateProgress(b.store, cloudTestKey(), std::vector<int>(121, 0));
    EXPECT_EQ(p.levels[kLevel - 1].best, 2);
    EXPECT_TRUE(p.levels[kLevel - 1].verified);
    EXPECT_EQ(p.solved, 1);
}

TEST(CloudDownloadPanel, StartSyncMergesAtOnceAndReturnsToTheLevelSelectAfterFourSeconds) {
    auto account = std::make_shared<MemoryCloudAccount>();
    Device b(memoryCloud(account));
    b.frames();
    // The flag and the parked copy are set by hand, as an arrival would leave them, so the panel
    // has something to merge without a second device.
    b.store.setInt(cloudArrivalFlagKey(kLevel), 1);
    b.store.setString(cloudCopyKey(kLevel), cloudCopy(6));
    Scene& sc = b.session->scene();
    CloudDownload* panel = nullptr;
    GameObject& root =
        sc.instantiate(Template{"CloudDownload", [&panel](GameObject& o) {
                                    o.setTag("Options");
                                    GameObject& sync = o.scene().createChild(o, "sync");
                                    GameObject& anim = o.scene().createChild(o, "syncAnim");
                                    anim.setActive(false);
                                    panel = &o.add<CloudDownload>();
                                    panel->sync = sync.ref();
                                    panel->syncAnim = anim.ref();
                                }});
    MessageTap tap(sc);
    sc.send(root, "StartSync");
    EXPECT_EQ(b.record(kLevel), cloudCopy(6)) << "the merge completes before StartSync returns";
    EXPECT_FALSE(sc.get(panel->sync)->activeSelf());
    EXPECT_TRUE(sc.get(panel->syncAnim)->activeSelf());
    // With game time stopped, the panel can only finish if its wait runs on unscaled time.
    b.session->world().time().setTimeScale(0);  // an options window stops game time
    auto moved = [&tap] {
        for (const auto& m : tap.sent())
            if (m.message == "MoveToPos" && argText(m.arg) == "LevelSelect") return true;
        return false;
    };
    int frames = 0;
    // The limit of 1000 frames ends the loop if the message never comes. Four seconds at 60 frames
    // are 240, and the request is expected on the frame after.
    while (!moved() && frames < 1000) {
        b.frames();
        ++frames;
    }
    EXPECT_EQ(frames, 241) << "just over four seconds of 60 frames";
    EXPECT_FALSE(panel->syncStart);
}
