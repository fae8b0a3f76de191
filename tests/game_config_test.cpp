/*
 * Checks how the game's JSON settings are loaded: the shipped file, defaults for absent keys, and
 * the errors for bad or missing files. The fixture gives each test a directory of its own, where
 * write() puts the text that loadGameConfig() then reads back. A load returns either a full config
 * or a one-line message that starts with the file's path.
 */
#include "platform/game_config.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hm {
namespace {

namespace fs = std::filesystem;

class GameConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes from sharing a directory.
        dir_ = fs::temp_directory_path() /
               ("hexmachina-config-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Each call replaces the same settings.json. The stream is a temporary that is closed at the
    // end of its statement, so the text is on disk before the path is returned.
    fs::path write(const std::string& text) {
        const fs::path file = dir_ / "settings.json";
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }

    fs::path dir_;
};

TEST_F(GameConfigTest, ShippedSettingsLoad) {
    const GameConfig config =
        loadGameConfig(fs::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json").value();
    // The two key parts have fixed lengths, 11 and 12, and the loader refuses others.
    EXPECT_EQ(config.integrityFirst.size(), 11u);
    EXPECT_EQ(config.integritySecond.size(), 12u);
    EXPECT_EQ(config.integrityKey().first, config.integrityFirst);
    EXPECT_EQ(config.integrityKey().second, config.integritySecond);
    EXPECT_EQ(config.cloudBackend, "local");
    EXPECT_EQ(config.leaderboardBackend, "local");
    EXPECT_FALSE(config.appId.empty());
    EXPECT_FALSE(config.publisherName.empty());
}

// The two integrity keys are required; the other keys checked here fall back to defaults. The
// second load returns a new config, so nothing carries over from the first.
TEST_F(GameConfigTest, OptionalKeysDefaultAndGivenOnesWin) {
    GameConfig config =
        loadGameConfig(
            write(R"({"integrityFirst": "abcdefghijk", "integritySecond": "ABCDEFGHIJKL"})"))
            .value();
    EXPECT_EQ(config.integrityFirst, "abcdefghijk");
    EXPECT_EQ(config.integritySecond, "ABCDEFGHIJKL");
    EXPECT_EQ(config.publisherName, "Hexmachina Games");
    EXPECT_EQ(config.appId, "com.hexmachina.game");
    EXPECT_EQ(config.cloudBackend, "local");
    EXPECT_EQ(config.font, "");

    config = loadGameConfig(write(R"({"integrityFirst": "abcdefghijk",
        "integritySecond": "ABCDEFGHIJKL", "font": "/usr/share/fonts/x.ttf", "appId": "a.b"})"))
                 .value();
    EXPECT_EQ(config.font, "/usr/share/fonts/x.ttf");
    EXPECT_EQ(config.appId, "a.b");
}

TEST_F(GameConfigTest, BadFilesGiveAOneLineReasonNamingFileAndProblem) {
    struct Case {
        std::string text;
        std::string problem;
    };
    // Length, type, absence and syntax each have their own wording. The number 12345678901 has 11
    // digits, so it is refused for its type and not its length. One literal is split after \xa9
    // because the letters that follow would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {R"({"integrityFirst": "abcdefghij", "integritySecond": "ABCDEFGHIJKL"})",
         "\"integrityFirst\" must be 11"},
        {R"({"integrityFirst": "abcdefghijk", "integritySecond": "ABCDEFGHIJKLM"})",
         "\"integritySecond\" must be 12"},
        {"{\"integrityFirst\": \"\xc3\xa9"
         "bcdefghi\", \"integritySecond\": \"ABCDEFGHIJKL\"}",
         "\"integrityFirst\" must be 11 printable ASCII"},  // 11 bytes, 10 characters
        {R"({"integritySecond": "ABCDEFGHIJKL"})", "missing key \"integrityFirst\""},
        {R"({"integrityFirst": 12345678901, "integritySecond": "ABCDEFGHIJKL"})",
         "\"integrityFirst\" must be a string"},
        {R"({"integrityFirst": "abcdefghijk", "integritySecond": "ABCDEFGHIJKL", "font": 3})",
         "\"font\" must be a string"},
        {"{\"integrityFirst\": \"abcdefghijk\",\n \"integritySecond\": ", "malformed JSON"},
        {"", "malformed JSON"},
        {"[1, 2]", "must hold an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = write(c.text);
        const Expected<GameConfig> config = loadGameConfig(file);
        // Must stop the test here: error() has a meaning only when the load failed.
        ASSERT_FALSE(config) << "loaded";
        const std::string& message = config.error();
        EXPECT_TRUE(message.starts_with(file.string() + ": ")) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        // One case has a line break inside its JSON, so a message that quoted the text unchanged
        // would fail here.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// A file that does not exist is reported as unreadable, unlike an empty one, which counts as
// malformed JSON.
TEST_F(GameConfigTest, MissingFileIsAnError) {
    const Expected<GameConfig> config = loadGameConfig(dir_ / "nowhere.json");
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), (dir_ / "nowhere.json").string() + ": cannot be read");
}

}  // namespace
}  // namespace hm
