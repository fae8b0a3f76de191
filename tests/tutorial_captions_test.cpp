/*
 * Replaces the hints of the level 1 file with a case's own text and parses the result, so each
 * case differs from a real level only in its hints. An accepted case is checked field by field, a
 * refused one by a fragment of its error text. A separate test loads the placement tutorials' own
 * level files and requires a caption on each hint.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/read_limited.hpp"
#include "scene/level_file.hpp"
#include "test_support.hpp"

using namespace hm;

// A hint of a level file is a cell, a control name, or an object holding one of them and the
// caption shown under the hint.

namespace {

std::string levelOneWithHints(const std::string& hints) {
    std::string text, problem;
    // The function returns a string, so the fatal ASSERT form, which needs a void return, can't be
    // used here; a failed read is recorded and the code runs on.
    EXPECT_TRUE(readLimited(levelFilePath(findDataDir(), 1), text, problem)) << problem;
    // The search depends on the file's layout: "hints" indented by two spaces and followed by
    // another member. Closing braces of nested hints are indented deeper, so they don't match.
    const auto from = text.find("  \"hints\": {");
    const auto to = text.find("\n  },", from);
    // The match is five characters long; skipping four drops the old closing brace but keeps its
    // comma, which joins the new object to the next member.
    return text.substr(0, from) + "  \"hints\": {" + hints + "}" + text.substr(to + 4);
}

struct CaptionCase {
    const char* name;
    // Members of the hints object without its outer braces, which levelOneWithHints adds.
    const char* hints;
    const char* problem;  // "" for a file that reads
};

class Captions : public testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, AreReadOrRefusedWithAReason) {
    const CaptionCase c = GetParam();
    const auto level = parseLevelFile(levelOneWithHints(c.hints), "level-001.json");
    if (std::string(c.problem).empty()) {
        ASSERT_TRUE(level) << level.error();
        // Fatal, because the lines below index both hints. They expect file order and the literal
        // values of CellAndControl, so another accepted case would need the same hints.
        ASSERT_EQ(level.value().hints.size(), 2u);
        const TutorialHint& cell = level.value().hints[0];
        EXPECT_EQ(cell.name, "placePP1");
        ASSERT_TRUE(cell.cell);
        EXPECT_EQ(*cell.cell, (LevelCell{2, 5}));
        EXPECT_EQ(cell.caption, "Drag a pusher here");
        const TutorialHint& control = level.value().hints[1];
        EXPECT_EQ(control.control, "Play1_icon");
        EXPECT_FALSE(control.cell);
        EXPECT_EQ(control.caption, "Tap Play");
        return;
    }
    ASSERT_FALSE(level);
    // A substring match, so the message may carry more text around the expected reason.
    EXPECT_NE(level.error().find(c.problem), std::string::npos) << level.error();
}

// CaptionTooLong holds 63 characters against the limit of 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, Captions,
    testing::Values(
        CaptionCase{"CellAndControl",
                    R"("placePP1": {"cell": [2, 5], "caption": "Drag a pusher here"},
                       "tapPlay": {"control": "Play1_icon", "caption": "Tap Play"})",
                    ""},
        CaptionCase{"BothPlaces",
                    R"("tapPlay": {"cell": [2, 5], "control": "Play1_icon", "caption": "x"})",
                    "needs one of \"cell\" and \"control\""},
        CaptionCase{"NoPlace", R"("tapPlay": {"caption": "Tap Play"})",
                    "needs one of \"cell\" and \"control\""},
        CaptionCase{"UnknownField", R"("tapPlay": {"control": "Play1_icon", "text": "Tap"})",
                    "unknown field \"text\""},
        CaptionCase{"CaptionNotText", R"("tapPlay": {"control": "Play1_icon", "caption": 3})",
                    "must be a text"},
        CaptionCase{"CaptionTooLong",
                    R"("tapPlay": {"control": "Play1_icon", "caption":
                       "Tap Play and then wait for a long while until the blocks arrive"})",
                    "longer than 48 characters"},
        CaptionCase{"UnknownControl", R"("tapPlay": {"control": "Nothing", "caption": "x"})",
                    "no control a tutorial knows"},
        CaptionCase{"CellOffTheBoard", R"("placePP1": {"cell": [0, 0], "caption": "x"})",
                    "not on the board"}),
    hm::test::caseName<CaptionCase>);

// Every hint the placement tutorials show says in words what to do.
TEST(Captions, EveryHintOfThePlacementTutorialsHasOne) {
    // These are the levels of the placement scripts in tutorial_levels_test.cpp, Tutorial3 on
    // level 6 included; the list is kept by hand.
    for (int n : {1, 2, 4, 6, 8, 27}) {
        const LevelDescription level = loadLevelFile(levelFilePath(findDataDir(), n)).value();
        // Without this an empty hint list would pass, as the loop would check nothing.
        ASSERT_FALSE(level.hints.empty()) << n;
        for (const TutorialHint& h : level.hints)
            EXPECT_FALSE(h.caption.empty()) << "level " << n << ", " << h.name;
    }
}

}  // namespace
