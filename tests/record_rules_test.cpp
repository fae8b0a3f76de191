// Level records as the player's device holds them: what ships, what the first start writes, what
// opening and leaving a level read and write, and how a combiner comes back from stored text.
#include <gtest/gtest.h>

#include <memory>

#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/game_config.hpp"
#include "platform/memory_settings_store.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

IntegrityKey shippedKey() {
    return loadGameConfig(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json")
        .value()
        .integrityKey();
}

struct ShippedRecord {
    int level;
    const char* text;  // written out here, not taken from the code
};

// clang-format off
const ShippedRecord kShipped[] = {
    {14, "99+PushPull;240;3;False;1;3.24;15.36*PushPull;120;4;False;1;8.76;15.36*PushPull;0;1;True;1;6;10.59*PushPull;180;2;False;1;6;15.36+E+E+99+99+99"},
    {20, "99+PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;1;7.38;14.57+E+E+7+99+99"},
    {47, "99+PushPull;0;1;True;1;6;10.59*PushPull;300;2;True;1;4.62;9.8*PushPull;120;3;True;3;8.76;12.18*PushPull;300;4;False;1;3.24;12.18*PushPull;120;5;False;1;10.14;16.16+E+E+99+99+99"},
    {1, "99+E+E+E+99+99+99"},
    {13, "99+E+E+E+99+99+99"},
    {121, "99+E+E+E+99+99+99"},
};
// clang-format on

TEST(ShippedRecords, FirstStartWritesTheTextsTheGameShipsWith) {
    MemorySettingsStore store;
    ensureFirstStartRecords(store);
    for (const ShippedRecord& r : kShipped) {
        EXPECT_EQ(builtInRecord(r.level), r.text) << "level " << r.level;
        EXPECT_EQ(store.getString(levelRecordKey(r.level), ""), r.text) << "level " << r.level;
    }
}

TEST(ShippedRecords, FirstStartWritesKeysForLevelsOneTo121Only) {
    MemorySettingsStore store;
    ensureFirstStartRecords(store);
    for (int level : {1, 121}) {
        EXPECT_TRUE(store.hasKey("Level-" + std::to_string(level)));
        EXPECT_TRUE(store.hasKey("L-" + std::to_string(level)));
    }
    for (int level : {-1, 0, 122}) {
        EXPECT_FALSE(store.hasKey("Level-" + std::to_string(level))) << level;
        EXPECT_FALSE(store.hasKey("L-" + std::to_string(level))) << level;
    }
}

// Every best score a player has ever stored was signed with the shipped texts; a change of
// them, or of how they are mixed in, unverifies all of those scores.
TEST(ShippedRecords, TheIntegrityValueOfAStoredBestIsPinned) {
    const IntegrityKey key = shippedKey();
    EXPECT_EQ(integrityValue(7, 20, key), "69bee251a789595ba90d5d665008368d");
    EXPECT_EQ(updatedRecord(kShipped[1].text, {"", "", ""}, 2, 99, 20, key),
              "7+PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;"
              "1;7.38;14.57+E+E+7+99+99+69bee251a789595ba90d5d665008368d");
}

// ---------------------------------------------------------------------------------------------
// Opening and leaving a level through the data manager

std::string cell(LevelCell c) {
    return formatStoredFloat(at(c.k, c.j).x) + ";" + formatStoredFloat(at(c.k, c.j).y);
}

LevelDescription board() {
    return smallBoard({{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, {5, 2}, sides({1}), {5, 5},
                      sides({1}));
}

ObjectRef face(GameSession& s, const char* name) {
    return s.scene().instantiate(Template{name, nullptr}).ref();
}

bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeSelf();
}

// A started game on a store, with the version and copy controls the data manager switches.
struct Game {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;
    ObjectRef faces[6];

    Game() {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        DataManager& dm = s->dataManager();
        ObjectRef* slots[6] = {&dm.OpenAGray,  &dm.OpenAGreen, &dm.OpenBGray,
                               &dm.OpenBGreen, &dm.OpenCGray,  &dm.OpenCGreen};
        const char* names[6] = {"OpenAGray",  "OpenAGreen", "OpenBGray",
                                "OpenBGreen", "OpenCGray",  "OpenCGreen"};
        for (int i = 0; i < 6; ++i) *slots[i] = faces[i] = face(*s, names[i]);
        dm.CopyButton = face(*s, "Copy");
        dm.PasteButton = face(*s, "Paste");
        s->step();  // the data manager's first start
        s->provideLevel(board());
    }
    DataManager& dm() { return s->dataManager(); }
    std::string faceString() {
        std::string out;
        for (ObjectRef f : faces) out += shown(*s, f) ? '1' : '0';
        return out;
    }
};

const std::string kA = "PushPull;240;1;True;1;" + cell({2, 3});
const std::string kB =
    "PushPull;60;1;False;2;" + cell({2, 5}) + "*PushPull;0;2;True;1;" + cell({2, 2});
const std::string kC = "Spinner;120;1;True;3;" + cell({2, 6});

TEST(OpeningALevel, ClearsTheCopyOpensVersionAAndTakesBAndCFromTheRecord) {
    Game g;
    g.store.setString(levelRecordKey(5), "99+" + kA + "+" + kB + "+" + kC + "+99+99+99");
    g.store.save();
    DataManager& dm = g.dm();
    // Left over from another level: something copied, version C on the board.
    dm.copyBuffer = kB;
    g.s->scene().get(dm.CopyButton)->setActive(false);
    dm.ShowC();
    dm.currentVersion = 3;

    ASSERT_TRUE(g.s->openLevel(5));
    EXPECT_EQ(dm.copyBuffer, "");
    EXPECT_TRUE(shown(*g.s, dm.CopyButton));
    EXPECT_FALSE(shown(*g.s, dm.PasteButton));
    EXPECT_EQ(g.faceString(), "011010") << "version A's button is the green one";
    EXPECT_EQ(dm.currentVersion, 1);
    EXPECT_EQ(dm.strA, kA);
    EXPECT_EQ(dm.strB, kB);
    EXPECT_EQ(dm.strC, kC);
    EXPECT_EQ(dm.boardSolutionString(), kA);
    EXPECT_EQ(DataManager::currentLevel(g.s->world()), 5);

    // An empty version is held as no arrangement at all.
    g.store.setString(levelRecordKey(5), "99+E+" + kB + "+E+99+99+99");
    ASSERT_TRUE(g.s->openLevel(5));
    EXPECT_EQ(dm.strA, "");
    EXPECT_EQ(dm.strB, kB);
    EXPECT_EQ(dm.strC, "");
    EXPECT_EQ(g.s->scene().countWithTag(board::kTagUnit), 0u);
}

TEST(LeavingALevel, StoresTheRecordAndOffersItToTheCloudOnce) {
    Game g;
    int uploads = 0;
    GameObject& dmObject = *g.s->scene().findWithTag(board::kTagDataManager);
    dmObject.add<Spy>(std::vector<std::string>{"CloudUpload"},
                      [&](const std::string&) { ++uploads; });
    ASSERT_TRUE(g.s->openLevel(5));
    g.dm().SaveLevel(99);
    EXPECT_EQ(uploads, 1);
    g.dm().SaveLevel(3);
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(g.store.getString(levelRecordKey(5), "").substr(0, 2), "3+");
}

// Leaving before any level was opened has no record to write.
TEST(LeavingALevel, WithoutALevelWritesNoRecord) {
    Game g;
    ASSERT_EQ(DataManager::currentLevel(g.s->world()), 0);
    g.dm().SaveLevel(3);
    EXPECT_FALSE(g.store.hasKey(levelRecordKey(0)));
    EXPECT_FALSE(g.store.hasUnsaved());
}

// ---------------------------------------------------------------------------------------------
// A combiner from stored text

struct CombinerRoute {
    const char* name;
    // Puts the arrangement on the board by one of the ways stored text is rebuilt.
    void (*restore)(Game& g, const std::string& arrangement);
};

void PrintTo(const CombinerRoute& r, std::ostream* os) {
    *os << r.name;
}

class CombinerFromText : public testing::TestWithParam<CombinerRoute> {};

// The modules around it are turned, so a combiner that took any of their rotations would show.
TEST_P(CombinerFromText, ComesBackUnturned) {
    Game g;
    const std::string arrangement = "PushPull;240;1;True;1;" + cell({2, 2}) +
                                    "*Rotator;120;2;False;1;" + cell({2, 3}) + "*" +
                                    formatCombinerEntry(at(2, 5).x, at(2, 5).y);
    GetParam().restore(g, arrangement);
    g.s->step();
    GameObject* combiner = g.s->scene().findWithTag(board::kTagCombiner);
    ASSERT_NE(combiner, nullptr);
    EXPECT_LT(distance(combiner->position().xy(), at(2, 5)), 1e-4f);
    EXPECT_EQ(combiner->rotation(), 0.0f);
    EXPECT_EQ(g.dm().boardSolutionString(), arrangement);
}

INSTANTIATE_TEST_SUITE_P(Records, CombinerFromText,
                         testing::Values(CombinerRoute{"a version",
                                                       [](Game& g, const std::string& a) {
                                                           ASSERT_TRUE(g.s->openLevel(5));
                                                           g.dm().strB = a;
                                                           g.dm().Save(2);
                                                       }},
                                         CombinerRoute{"a paste",
                                                       [](Game& g, const std::string& a) {
                                                           ASSERT_TRUE(g.s->openLevel(5));
                                                           g.dm().copyBuffer = a;
                                                           g.dm().CopyPaste();
                                                       }},
                                         CombinerRoute{"a record",
                                                       [](Game& g, const std::string& a) {
                                                           g.store.setString(
                                                               levelRecordKey(5),
                                                               "99+" + a + "+E+E+99+99+99");
                                                           ASSERT_TRUE(g.s->openLevel(5));
                                                       }}),
                         caseName<CombinerRoute>);

}  // namespace
