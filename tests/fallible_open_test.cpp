// Every load and open that can fail on the world outside the program reports it the same way:
// an Expected that holds no value and one line naming what could not be had and why. None of
// them throws for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "persistence/data_manager.hpp"
#include "platform/expected.hpp"
#include "platform/game_config.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/level_resources.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

struct OpenCase {
    const char* name;
    // Runs the opener against a fresh scratch folder and hands back what it reported.
    std::function<std::string(const fs::path& scratch)> failure;
    std::string names;   // what the message must name: the file, the path, the folder
    std::string reason;  // and the part that says why
};
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

// The message of an opener that must fail; a value instead is reported as such.
template <class T>
std::string failureOf(const Expected<T>& result) {
    return result ? std::string("<opened>") : result.error();
}

class FallibleOpen : public ::testing::TestWithParam<OpenCase> {
  protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("hexmachina-open-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
    fs::path scratch_;
};

TEST_P(FallibleOpen, ReportsOneLineNamingWhatAndWhy) {
    const OpenCase& c = GetParam();
    std::string message;
    ASSERT_NO_THROW(message = c.failure(scratch_));
    const std::string names =
        c.names.find("SCRATCH") == 0 ? (scratch_ / c.names.substr(8)).string() : c.names;
    EXPECT_NE(message.find(names), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
}

fs::path dataDir() {
    return fs::path(HEXMACHINA_SOURCE_DATA_DIR);
}

INSTANTIATE_TEST_SUITE_P(
    Openers, FallibleOpen,
    ::testing::Values(
        OpenCase{"LevelFileMissing",
                 [](const fs::path& s) { return failureOf(loadLevelFile(s / "absent.json")); },
                 "SCRATCH/absent.json: ", "cannot read the file (No such file or directory)"},
        OpenCase{"LevelFileNotJson",
                 [](const fs::path& s) {
                     std::ofstream(s / "broken.json") << "{\n  \"version\": 1,,\n}\n";
                     return failureOf(loadLevelFile(s / "broken.json"));
                 },
                 "SCRATCH/broken.json:2:", "not valid JSON"},
        OpenCase{"LevelFileFieldOutOfRange",
                 [](const fs::path&) {
                     return failureOf(
                         parseLevelFile("{\n  \"version\": 1,\n  \"level\": 0\n}\n", "typed.json"));
                 },
                 "typed.json:3:", "\"level\" must be between 1 and"},
        OpenCase{"LevelResourceNotALevelPath",
                 [](const fs::path&) {
                     LevelResources resources(dataDir(), PieceTemplates::make());
                     return failureOf(resources.loadLevel("Levels/Bonus-1"));
                 },
                 "Levels/Bonus-1", "not a level path"},
        OpenCase{
            "LevelResourceWithoutItsFile",
            [](const fs::path& s) {
                LevelResources resources(s, PieceTemplates::make());
                return failureOf(resources.loadLevel("Levels/Level-5"));
            },
            "SCRATCH/levels/level-005.json: ", "cannot read the file (No such file or directory)"},
        OpenCase{
            "SessionOpeningALevelWithoutAFile",
            [](const fs::path& s) {
                // A data folder with the game's settings and no level files.
                fs::copy_file(dataDir() / "settings.json", s / "settings.json");
                GameSession session(s);
                const std::string message = failureOf(session.openLevel(5));
                // The game itself keeps the same reason where its data manager can show it.
                EXPECT_EQ(session.dataManager().loadError, message);
                return message;
            },
            "SCRATCH/levels/level-005.json: ", "cannot read the file (No such file or directory)"},
        OpenCase{"GameSettingsMissing",
                 [](const fs::path& s) { return failureOf(loadGameConfig(s / "settings.json")); },
                 "SCRATCH/settings.json", "cannot be read"},
        OpenCase{"SettingsStoreInAMissingFolder",
                 [](const fs::path& s) {
                     return failureOf(SqliteSettingsStore::open(s / "gone" / "settings.sqlite3"));
                 },
                 "SCRATCH/gone/settings.sqlite3", "cannot open the settings file"},
        OpenCase{"SettingsStoreOnAFolder",
                 [](const fs::path& s) {
                     fs::create_directory(s / "settings.sqlite3");
                     return failureOf(SqliteSettingsStore::open(s / "settings.sqlite3"));
                 },
                 "SCRATCH/settings.sqlite3", "cannot open the settings file"},
        OpenCase{"ProfileWhereAFileStands",
                 [](const fs::path& s) {
                     std::ofstream(s / "taken") << "x";
                     return failureOf(SqliteSettingsStore::openProfile((s / "taken").string()));
                 },
                 "SCRATCH/taken", "cannot create the profile folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Expected, ValueOfAFailureThrowsItsMessageForTheProgramsEdge) {
    const Expected<int> failed = Failure{"data/levels/level-009.json:1: cannot read the file"};
    EXPECT_FALSE(failed);
    try {
        (void)failed.value();
        FAIL() << "value() of a failure returned";
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "data/levels/level-009.json:1: cannot read the file");
    }
    const Expected<int> opened = 7;
    EXPECT_TRUE(opened);
    EXPECT_EQ(opened.error(), "");
    EXPECT_EQ(*opened, 7);
}

}  // namespace
}  // namespace hm
