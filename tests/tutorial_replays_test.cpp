#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/memory_settings_store.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "test_support.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"

using namespace hm;
using namespace hm::test;

// Each tutorial level played by its replay script from a fresh profile, the way
// `hexmachina replay tests/scripts/tutorial-N.txt --level N` plays it: from the first hint to
// the tally and the level select. The stored record afterwards is the level's kind of record:
// the placement tutorials keep the best score only, the tip levels their arrangement too.

namespace {

struct ReplayCase {
    const char* name;
    int level;
    bool keepsArrangement;
};

// The scripts target controls by name, so they play alike on every screen and at every UI
// scale; the largest scale grows the controls and moves them beside or around the board.
struct Screen {
    const char* name;
    int width, height, uiScale;
};

class TutorialReplay : public testing::TestWithParam<std::tuple<ReplayCase, Screen>> {};

std::string scriptText(int level) {
    std::ifstream in(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR).parent_path() / "scripts" /
                     ("tutorial-" + std::to_string(level) + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(TutorialReplay, PlaysFromTheFirstHintToTheLevelSelectAndStoresTheScore) {
    const auto& [c, screen] = GetParam();
    MemorySettingsStore store;
    store.setInt(kUiScaleKey, screen.uiScale);
    GameSession s{{}, &store};
    s.step();
    ASSERT_TRUE(s.openLevel(c.level));
    fitCamera(s.world().camera(), screen.width, screen.height);
    s.step();
    GameObject* t = s.scene().findWithTag(kTagTutorial);
    ASSERT_NE(t, nullptr);
    s.scene().send(*t, "StartTutorial");

    const ParsedReplay parsed = parseReplayScript(scriptText(c.level));
    ASSERT_FALSE(parsed.error) << parsed.error->text();
    HeadlessReplayInput input(s.headless(), s.world());
    const ReplayResult result = runReplay(s, input, parsed.script);
    ASSERT_FALSE(result.error) << result.error->text();
    EXPECT_EQ(currentViewName(s.world()), "LevelSelect");

    const LevelDescription level = loadLevelFile(levelFilePath(s.dataDir(), c.level)).value();
    const ParsedRecord stored = parseLevelRecord(store.getString(levelRecordKey(c.level), ""));
    EXPECT_TRUE(stored.clean) << stored.problem;
    EXPECT_EQ(stored.record.best, level.solutions.at(0).score.value());
    EXPECT_EQ(stored.record.integrity,
              integrityValue(stored.record.best, c.level, s.dataManager().integrityKey));
    if (c.keepsArrangement) {
        EXPECT_NE(stored.record.versions[0], kEmptyVersion);
        EXPECT_EQ(stored.record.scores[0], stored.record.best);
    } else {
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(stored.record.versions[v], kEmptyVersion) << "version " << v;
            EXPECT_EQ(stored.record.scores[v], kNoScore) << "version " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TutorialReplay,
    testing::Combine(
        testing::Values(ReplayCase{"Tutorial1", 1, false}, ReplayCase{"Tutorial2", 2, false},
                        ReplayCase{"Tutorial2a", 4, false}, ReplayCase{"Tutorial3", 6, false},
                        ReplayCase{"Tutorial4a", 8, false}, ReplayCase{"Tutorial5", 10, true},
                        ReplayCase{"Tutorial7", 27, false}, ReplayCase{"Tutorial8", 28, true}),
        testing::Values(Screen{"Phone", 540, 960, 100}, Screen{"PhoneLarge", 540, 960, 200},
                        Screen{"DesktopLarge", 1920, 1080, 200})),
    [](const testing::TestParamInfo<TutorialReplay::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
