/*
 * Tests the level file loader: the fields it returns for good files and the message it gives for
 * bad ones. A usable level is kept as numbered lines, and edits replace or remove lines by number,
 * so the line an error must name can be worked out from the edit. A table of broken variants
 * drives one parameterised test through temporary files, while the good levels come from edited
 * text or a stored file. Errors are expected on a single line: the file, the line number where
 * there is one, and then the problem.
 */
#include "scene/level_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/read_limited.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// A usable level written one item per line, as the game's level files are.
const std::vector<std::string> kBase = {
    /* 1 */ "{",
    /* 2 */ "  \"version\": 1,",
    /* 3 */ "  \"level\": 3,",
    /* 4 */ "  \"title\": \"Broken on purpose\",",
    /* 5 */ "  \"LUnits\": 4,",
    /* 6 */ "  \"palette\": {",
    /* 7 */ "    \"PushPull\": true",
    /* 8 */ "  },",
    /* 9 */ "  \"cells\": [",
    /* 10 */ "    [2, 5],",
    /* 11 */ "    [2, 4]",
    /* 12 */ "  ],",
    /* 13 */ "  \"generators\": [",
    /* 14 */ "    {",
    /* 15 */ "      \"cell\": [2, 6],",
    /* 16 */ "      \"sides\": [1, 4]",
    /* 17 */ "    }",
    /* 18 */ "  ],",
    /* 19 */ "  \"collectors\": [",
    /* 20 */ "    {",
    /* 21 */ "      \"cell\": [2, 7],",
    /* 22 */ "      \"sides\": [1, 4]",
    /* 23 */ "    }",
    /* 24 */ "  ],",
    /* 25 */ "  \"solutions\": [",
    /* 26 */ "    {",
    /* 27 */ "      \"name\": \"one pusher\",",
    /* 28 */ "      \"score\": 3,",
    /* 29 */ "      \"text\": \"PushPull;0;1;True;1;6;9\"",
    /* 30 */ "    },",
    /* 31 */ "    {",
    /* 32 */ "      \"name\": \"the same again\",",
    /* 33 */ "      \"score\": 3,",
    /* 34 */ "      \"text\": \"PushPull;0;1;True;1;6;9\"",
    /* 35 */ "    }",
    /* 36 */ "  ]",
    /* 37 */ "}",
};

// Line number (1-based) to its new text; nullopt removes the line.
using Edits = std::map<int, std::optional<std::string>>;

// Joins the base lines with the edits applied. The numbers always refer to the unedited base, but
// a removed line moves the later ones up, and a replacement that contains line breaks moves them
// down.
std::string levelText(const Edits& edits) {
    std::string out;
    for (int i = 1; i <= static_cast<int>(kBase.size()); ++i) {
        auto it = edits.find(i);
        // Three outcomes: a line without an edit is copied, one with new text is replaced, and one
        // mapped to nullopt falls through and adds nothing, not even an empty line.
        if (it == edits.end())
            out += kBase[static_cast<std::size_t>(i - 1)] + "\n";
        else if (it->second)
            out += *it->second + "\n";
    }
    return out;
}

Edits removing(int from, int to, Edits e = {}) {
    for (int i = from; i <= to; ++i) e[i] = std::nullopt;
    return e;
}

// The caller deletes the file, and an existing file of the same name is overwritten.
std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // Binary mode keeps the line breaks as written. The stream is a temporary that closes at the
    // end of this statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One variant of the base level that must be refused. The name is used for the test, for the
// temporary file and in failure output.
struct Broken {
    const char* name;
    Edits edits;
    // The line the message must name, counted in the edited text and not in the base.
    int line;
    const char* problem;  // a part of the message
};

std::vector<Broken> brokenFiles() {
    // Oversized numbers fail in different ways. 1e400 does not fit a double and stops the parser;
    // a 30-digit level is refused as not whole; 18446744073709551615 is the largest unsigned
    // 64-bit value, so it still reads as an integer and must be caught by the range check without
    // wrapping to a negative number. In ParCountDisagreesWithItsText the text has two entries, but
    // the Combiner is not counted, so it places 1 module against the stated 2.
    return {
        {"NotJson", {{5, "  \"LUnits\": 4,,"}}, 5, "not valid JSON"},
        // Numbers beyond what the library holds fail inside its parser, not as a syntax error.
        {"NumberBeyondDouble", {{5, "  \"LUnits\": 1e400,"}}, 5, "number overflow parsing '1e400'"},
        {"NegativeNumberBeyondDouble", {{28, "      \"score\": -1e400,"}}, 28, "number overflow"},
        {"NumberBeyondAnyInteger",
         {{3, "  \"level\": 123456789012345678901234567890,"}},
         3,
         "\"level\" must be a whole number"},
        {"IntegerBeyondLongLong",
         {{3, "  \"level\": 18446744073709551615,"}},
         3,
         "\"level\" must be between 1 and 121"},
        {"HugeCellCoordinate",
         {{10, "    [18446744073709551615, 5],"}},
         10,
         "far outside the board"},
        {"NotAnObject", removing(2, 37, {{1, "[1, 2]"}}), 1, "one JSON object"},
        {"MissingLevel", {{3, std::nullopt}}, 1, "missing field \"level\""},
        {"LevelIsText", {{3, "  \"level\": \"three\","}}, 3, "\"level\" must be a whole number"},
        {"LevelOutOfRange", {{3, "  \"level\": 122,"}}, 3, "\"level\" must be between 1 and 121"},
        {"BudgetIsAFraction", {{5, "  \"LUnits\": 4.5,"}}, 5, "\"LUnits\" must be a whole number"},
        {"UnknownPaletteKind",
         {{7, "    \"Teleporter\": true"}},
         7,
         "unknown module kind \"Teleporter\""},
        {"PaletteFlagNotBoolean", {{7, "    \"PushPull\": 1"}}, 7, "must be true or false"},
        {"SideSeven", {{22, "      \"sides\": [1, 7]"}}, 22, "side numbers 1 to 6"},
        {"DuplicateCell", {{11, "    [2, 5]"}}, 11, "cell [2, 5] is listed twice"},
        {"CellNotAPair", {{11, "    [2]"}}, 11, "[column, row]"},
        {"SecondBlockedCellIsAFreeCell",
         {{12, "  ],\n  \"blocked\": [[3, 6], [2, 4]],"}},
         13,
         "cell [2, 4] is listed twice"},
        {"NoCollectors", removing(20, 24, {{19, "  \"collectors\": [],"}}), 19,
         "one to three collectors"},
        {"FourCollectors",
         removing(20, 24,
                  {{19,
                    "  \"collectors\": [{\"cell\": [0, 2]}, {\"cell\": [0, 3]}, {\"cell\": [0, "
                    "4]}, {\"cell\": [0, 5]}],"}}),
         19, "one to three collectors"},
        {"NoSolutions", removing(26, 36, {{25, "  \"solutions\": []"}}), 25, "reference solution"},
        {"SecondSolutionScoreIsText",
         {{33, "      \"score\": \"three\","}},
         33,
         "\"score\" must be a whole number"},
        {"UnknownVersion", {{2, "  \"version\": 2,"}}, 2, "format version 2 is not known"},
        // The tutorial's board: line 36 closes the solutions and opens the tutorial fields.
        {"AnchorsWithoutATutorial",
         {{36, "  ],\n  \"anchors\": {\"marker1\": [2, 5]}"}},
         37,
         "names no \"tutorial\""},
        {"AnchorEight",
         {{36, "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"anchors\": {\"marker8\": [2, 5]}"}},
         38,
         "unknown anchor \"marker8\""},
        {"AnchorOnTheGenerator",
         {{36,
           "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"anchors\": {\n    \"marker1\": [2, 5],\n    "
           "\"marker2\": [2, 6]\n  }"}},
         40,
         "\"marker2\" is at [2, 6], which is not a free cell"},
        {"AnchorNotACell",
         {{36, "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"anchors\": {\"marker1\": 5}"}},
         38,
         "[column, row]"},
        {"AreaOffTheFreeCells",
         {{36,
           "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"tutorialArea\": [\n    [2, 5],\n    [2, 7]\n "
           " ]"}},
         40,
         "holds [2, 7], which is not a free cell"},
        {"UnknownHint",
         {{36, "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"hints\": {\"tapNothing\": \"OK\"}"}},
         38,
         "unknown hint \"tapNothing\""},
        {"HintAtAnUnknownControl",
         {{36,
           "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"hints\": {\n    \"tapOk\": \"OK_icon\",\n    "
           "\"tapPlay\": \"Play9_icon\"\n  }"}},
         40,
         "\"Play9_icon\", which is no control"},
        {"HintOffTheBoard",
         {{36, "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"hints\": {\"placePP1\": [0, 0]}"}},
         38,
         "[0, 0], which is not on the board"},
        // Par: line 36 closes the solutions and opens it.
        {"ParNotAnObject", {{36, "  ],\n  \"par\": 2"}}, 37, "\"par\" must be an object"},
        {"ParWithoutModules",
         {{36, "  ],\n  \"par\": {\"text\": \"PushPull;0;1;True;1;6;9\"}"}},
         37,
         "needs \"modules\""},
        {"ParWithoutText",
         {{36, "  ],\n  \"par\": {\n    \"modules\": 1\n  }"}},
         37,
         "needs a \"text\""},
        {"ParModulesAreText",
         {{36,
           "  ],\n  \"par\": {\n    \"modules\": \"one\",\n    \"text\": "
           "\"PushPull;0;1;True;1;6;9\"\n  }"}},
         38,
         "\"modules\" must be a whole number"},
        {"ParCountDisagreesWithItsText",
         {{36,
           "  ],\n  \"par\": {\n    \"modules\": 2,\n    \"text\": "
           "\"PushPull;0;1;True;1;6;9*Combiner;6;12.18\"\n  }"}},
         37,
         "says 2 modules but its text places 1"},
        {"ParUnknownField",
         {{36,
           "  ],\n  \"par\": {\"modules\": 1, \"text\": \"PushPull;0;1;True;1;6;9\", \"proof\": "
           "1}"}},
         37,
         "unknown field \"proof\" in \"par\""},
        {"ParUnreadableText",
         {{36, "  ],\n  \"par\": {\"modules\": 1, \"text\": \"PushPull;zero;1;True;1;6;9\"}"}},
         37,
         "cannot be read"},
        {"HintIsANumber",
         {{36, "  ],\n  \"tutorial\": \"Tutorial1\",\n  \"hints\": {\"tapOk\": 3}"}},
         38,
         "must be a cell [column, row] or a control name"},
    };
}

// The test library finds this by argument-dependent lookup and prints the case name on failure;
// without it, the parameter would be shown as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

// Holds no state of its own; it exists to give the parameterised test its type.
class BrokenLevelFile : public ::testing::TestWithParam<Broken> {};

}  // namespace

TEST(LevelFile, AGoodFileGivesEveryField) {
    // Read from a stored file, not built from the base lines, because it sets optional fields that
    // the base leaves out.
    const LevelDescription d = levelFromFile("f_every_field.json");
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.level, 2);
    EXPECT_EQ(d.title, "Every field");
    EXPECT_EQ(d.LUnits, 4);
    EXPECT_EQ(d.unlock, 1);
    EXPECT_TRUE(d.PushPull);
    EXPECT_TRUE(d.Mover);
    // One check for the five kinds the palette does not name: if any of them were true, the whole
    // expression would be.
    EXPECT_FALSE(d.Switcher || d.Rotator || d.Spinner || d.Combiner);
    EXPECT_EQ(d.cells, (std::vector<LevelCell>{{2, 5}, {2, 4}})) << "in file order";
    EXPECT_EQ(d.blocked, (std::vector<LevelCell>{{3, 6}}));
    // Sizes are checked with a fatal assertion before indexing, so a wrong count ends the test
    // instead of reading past the end.
    ASSERT_EQ(d.generators.size(), 1u);
    EXPECT_EQ(d.generators[0].cell, (LevelCell{2, 6}));
    EXPECT_EQ(d.generators[0].pattern, sides({1, 4}));
    ASSERT_EQ(d.collectors.size(), 1u);
    EXPECT_EQ(d.collectors[0].cell, (LevelCell{2, 7}));
    EXPECT_EQ(d.collectors[0].pattern, sides({1, 4}));
    EXPECT_EQ(d.tutorial, "order");
    EXPECT_EQ(d.tips, (std::vector<std::string>{"Push the block up.", "One module is enough."}));
    ASSERT_EQ(d.solutions.size(), 2u);
    EXPECT_EQ(d.solutions[0].name, "one pusher");
    EXPECT_EQ(d.solutions[0].text, "PushPull;0;1;True;1;6;9");
    EXPECT_EQ(d.solutions[0].score, 3);
    EXPECT_EQ(d.solutions[0].expect, "complete");
    // A solution without a score gives nullopt, which keeps "not stated" apart from a score of 0.
    EXPECT_EQ(d.solutions[1].score, std::nullopt);
    EXPECT_EQ(d.solutions[1].expect, "error");
}

TEST(LevelFile, ATutorialBoardGivesItsAnchorsAreaAndHints) {
    // Anchors come back in number order whatever the file's order; hints point either at a board
    // cell (the generator's too) or at a control.
    const LevelDescription d =
        parseLevelFile(
            levelText({{36,
                        "  ],\n"
                        "  \"tutorial\": \"Tutorial2a\",\n"
                        "  \"anchors\": {\"marker2\": [2, 4], \"marker1\": [2, 5]},\n"
                        "  \"tutorialArea\": [[2, 5]],\n"
                        "  \"hints\": {\"placePP1\": [2, 5], \"tapPlay\": \"Play1_icon\", "
                        "\"tapPP\": [2, 6]}"}}),
            "f_tutorial.json")
            .value();
    EXPECT_EQ(d.tutorial, "Tutorial2a");
    ASSERT_EQ(d.anchors.size(), 2u);
    // The file lists marker2 first, so finding number 1 at index 0 shows that the anchors were
    // sorted and that each kept its own cell.
    EXPECT_EQ(d.anchors[0].number, 1);
    EXPECT_EQ(d.anchors[0].cell, (LevelCell{2, 5}));
    EXPECT_EQ(d.anchors[1].number, 2);
    EXPECT_EQ(d.anchors[1].cell, (LevelCell{2, 4}));
    EXPECT_EQ(d.tutorialArea, (std::vector<LevelCell>{{2, 5}}));
    ASSERT_EQ(d.hints.size(), 3u);
    const TutorialHint* place = findHint(d, "placePP1");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->cell, (LevelCell{2, 5}));
    // A hint has either a cell or a control. The half that was not given stays empty, and the play
    // hint below shows the reverse.
    EXPECT_EQ(place->control, "");
    const TutorialHint* play = findHint(d, "tapPlay");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->cell, std::nullopt);
    EXPECT_EQ(play->control, "Play1_icon");
    // This is the generator's cell. A hint may point there, although an anchor on the same cell is
    // refused in the broken cases.
    EXPECT_EQ(findHint(d, "tapPP")->cell, (LevelCell{2, 6}));
    // A hint the file does not give is looked up as null, which is not an error.
    EXPECT_EQ(findHint(d, "tapStop"), nullptr);
}

TEST(LevelFile, OptionalFieldsTakeTheirDefaults) {
    // The base level has none of the optional fields, so the values below come from the defaults.
    // Calling value() relies on the unedited base being accepted, which the broken cases need as
    // well: otherwise they could fail for a reason other than their edit.
    const LevelDescription d = parseLevelFile(levelText({}), "f_base.json").value();
    EXPECT_EQ(d.unlock, 0);
    EXPECT_TRUE(d.blocked.empty());
    EXPECT_TRUE(d.tips.empty());
    EXPECT_EQ(d.tutorial, "");
    EXPECT_TRUE(d.anchors.empty());
    EXPECT_TRUE(d.tutorialArea.empty());
    EXPECT_TRUE(d.hints.empty());
    EXPECT_FALSE(d.Mover);
    ASSERT_EQ(d.solutions.size(), 2u);
    // The base gives no "expect" for its solutions, so "complete" is the default; the stored file
    // above sets "error" on its second solution.
    EXPECT_EQ(d.solutions[1].expect, "complete");
    // No par at all is different from a par of zero modules, hence the optional.
    EXPECT_EQ(d.par, std::nullopt);
}

TEST(LevelFile, ParGivesItsCountTextAndWhetherItIsProven) {
    const LevelDescription d =
        parseLevelFile(levelText({{36,
                                   "  ],\n  \"par\": {\"modules\": 1, \"text\": "
                                   "\"PushPull;0;1;True;1;6;9\", \"exhaustive\": true}"}}),
                       "f_par.json")
            .value();
    // Fatal, because the lines below read through the optional.
    ASSERT_TRUE(d.par);
    EXPECT_EQ(d.par->modules, 1);
    EXPECT_EQ(d.par->text, "PushPull;0;1;True;1;6;9");
    EXPECT_TRUE(d.par->exhaustive);
    // The same par without the "exhaustive" field: it is still accepted, and the count is then not
    // claimed to be proven.
    const LevelDescription plain =
        parseLevelFile(
            levelText(
                {{36, "  ],\n  \"par\": {\"modules\": 1, \"text\": \"PushPull;0;1;True;1;6;9\"}"}}),
            "f_par.json")
            .value();
    ASSERT_TRUE(plain.par);
    EXPECT_FALSE(plain.par->exhaustive);
}

TEST_P(BrokenLevelFile, IsRefusedWithTheFileTheLineAndTheProblem) {
    const Broken& b = GetParam();
    // The case name makes the file name unique, so cases running at the same time do not overwrite
    // each other's file.
    const auto path = writeTemp(std::string("f_broken_") + b.name + ".json", levelText(b.edits));
    const Expected<LevelDescription> loaded = loadLevelFile(path);
    // Must be fatal: there is no error text to read when the file was accepted.
    ASSERT_FALSE(loaded) << "accepted";
    const std::string& msg = loaded.error();
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. For SideSeven the message must begin with the path followed by ":22: ".
    EXPECT_EQ(msg.rfind(path.string() + ":" + std::to_string(b.line) + ": ", 0), 0u) << msg;
    // Just a part of the message is compared, so the wording around it can change without touching
    // the table.
    EXPECT_NE(msg.find(b.problem), std::string::npos) << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line";
    std::filesystem::remove(path);
}

// Names the tests after their cases instead of by index. The test library accepts only letters,
// digits and underscores here and needs the names to be unique, so new cases must follow that.
INSTANTIATE_TEST_SUITE_P(LevelFile, BrokenLevelFile, ::testing::ValuesIn(brokenFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFile, AFileThatCannotBeReadIsNamedWithoutAnInventedLine) {
    // The title alone has 1 << 20, or 1048576, characters, so the rest of the level pushes the
    // file over 1 MB. The content is otherwise usable, which leaves its size as the one reason to
    // refuse it.
    const auto big = writeTemp(
        "f_too_big.json", levelText({{4, "  \"title\": \"" + std::string(1 << 20, 'x') + "\","}}));
    // These problems concern the file as a whole, so there is no line to name.
    const struct {
        std::filesystem::path path;
        const char* problem;
    } cases[] = {
        {"/nonexistent/f_missing.json", "cannot read the file (No such file or directory)"},
        {std::filesystem::temp_directory_path(), "is a folder, not a file"},
        {big, "the file is larger than 1 MB"},
        // Endless: must stop at the limit instead of filling the memory.
        {"/dev/zero", "the file is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        const Expected<LevelDescription> loaded = loadLevelFile(c.path);
        ASSERT_FALSE(loaded) << c.path << " loaded";
        // Compared in full, so a line number slipped in between the path and the problem would
        // fail the test.
        EXPECT_EQ(loaded.error(), c.path.string() + ": " + c.problem);
    }
    std::filesystem::remove(big);
}

TEST(LevelFile, AMessageFromTheJsonLibraryStaysOneShortLine) {
    // The overflowing number is a thousand digits; the message keeps the file and the line.
    const std::string text = levelText({{5, "  \"LUnits\": 1" + std::string(1000, '0') + "e999,"}});
    const Expected<LevelDescription> parsed = parseLevelFile(text, "f_long_number.json");
    ASSERT_FALSE(parsed) << "accepted";
    // The library's failure is reported under the same "not valid JSON" heading as a syntax error,
    // with its own reason in brackets.
    EXPECT_EQ(parsed.error().rfind("f_long_number.json:5: not valid JSON (number overflow", 0), 0u)
        << parsed.error();
    // The limit is far below the length of the number, so this passes only if the library's text
    // is cut short before it goes into the message.
    EXPECT_LT(parsed.error().size(), 200u) << parsed.error();
    // One character over the input limit, given directly as text: the parser has to return an
    // error here too, without a file being involved.
    EXPECT_FALSE(parseLevelFile(std::string(kMaxInputBytes + 1, ' '), "f_blank.json"));
}
