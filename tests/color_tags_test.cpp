/*
 * Checks how parseColorTags splits a label into runs of text and colour. A table of texts and
 * expected runs drives a parameterised suite that calls the form returning a fresh vector. The
 * same table is then replayed through the form that fills storage owned by the caller, so both
 * forms are held to the same answers. A last test cuts a tagged text short at increasing lengths
 * and looks at the text alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace hm {
namespace {

// ---------------------------------------------------------------------------------------------
// Colour tags

constexpr Color kBase{10, 20, 30, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
// The same colour as the decimal 187, 188, 190 in the table below, there with alpha 128 instead of
// 255.
constexpr Color kGrey{0xBB, 0xBC, 0xBE, 0xFF};

struct TagCase {
    const char* name;
    const char* text;
    std::vector<ColoredRun> runs;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's bytes, so it must stay in the namespace of TagCase.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class ColorTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(ColorTags, SplitsTextIntoColouredRuns) {
    EXPECT_EQ(parseColorTags(GetParam().text, kBase), GetParam().runs);
}

// Six digits give alpha 255 and eight carry their own: the 80 in bbbcbe80 is hexadecimal for 128.
// Any other digit count leaves the tag in the text as literal characters.
const std::vector<TagCase> kTagCases{
    TagCase{"Plain", "Score 12", {{"Score 12", kBase}}},
    TagCase{"Empty", "", {}},
    TagCase{"OneTag", "ab<color=#FF0000>cd", {{"ab", kBase}, {"cd", kRed}}},
    TagCase{"TagAtStart", "<color=#00ff00>go", {{"go", kGreen}}},
    TagCase{"EightDigitsCarryAlpha", "<color=#bbbcbe80>C", {{"C", {187, 188, 190, 128}}}},
    TagCase{"CollectorLabel", "<color=#BBBCBEFF>C<color=#ffffff>6", {{"C", kGrey}, {"6", kWhite}}},
    TagCase{"TagsChangeWithoutClosing",
            "<color=#FFFFFF>x  <color=#AADD33> 7",
            {{"x  ", kWhite}, {" 7", {0xAA, 0xDD, 0x33, 255}}}},
    TagCase{"CloseReturnsToBase",
            "a<color=#00FF00>b</color>c",
            {{"a", kBase}, {"b", kGreen}, {"c", kBase}}},
    TagCase{"NestedCloseReturnsToOuter",
            "<color=#FF0000>r<color=#00FF00>g</color>r</color>b",
            {{"r", kRed}, {"g", kGreen}, {"r", kRed}, {"b", kBase}}},
    TagCase{"StrayCloseIsLiteral", "x</color>y", {{"x</color>y", kBase}}},
    TagCase{"UnterminatedIsLiteral", "a<color=#FF0000", {{"a<color=#FF0000", kBase}}},
    TagCase{"BadDigitIsLiteral", "<color=#GG0000>x", {{"<color=#GG0000>x", kBase}}},
    TagCase{"ShortFormIsLiteral", "<color=#F00>x", {{"<color=#F00>x", kBase}}},
    TagCase{"NamedColourIsLiteral", "<color=red>x", {{"<color=red>x", kBase}}},
    TagCase{"SevenDigitsIsLiteral", "<color=#FF00000>x", {{"<color=#FF00000>x", kBase}}},
    TagCase{"TenDigitsIsLiteral", "<color=#FF0000FF00>x", {{"<color=#FF0000FF00>x", kBase}}},
    TagCase{"BrokenTagBeforeGoodOne",
            "<color=#12<color=#FF0000>x",
            {{"<color=#12", kBase}, {"x", kRed}}},
    TagCase{"LoneAngleBracket", "a < b<color=#FF0000>c", {{"a < b", kBase}, {"c", kRed}}},
    TagCase{"TrailingTagLeavesNoRun", "a<color=#FF0000>", {{"a", kBase}}},
    TagCase{"SameColourRunsMerge", "<color=#FF0000>a</color><color=#ff0000>b", {{"ab", kRed}}},
    TagCase{"NewlinesStayInRuns",
            "one\n<color=#FF0000>two\nthree",
            {{"one\n", kBase}, {"two\nthree", kRed}}}};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// case may not put spaces or hyphens in its name.
INSTANTIATE_TEST_SUITE_P(Cases, ColorTags, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorTags, KeptStorageGivesWhatFreshStorageGives) {
    // A canvas parses label after label into the same storage: nothing of one text (its runs,
    // their strings, its open tags) may show in the next, whichever comes first.
    std::vector<TagCase> cases = kTagCases;
    // Declared outside both loops so that leftovers of one text are still there when the next is
    // parsed.
    std::vector<ColoredRun> runs;
    std::vector<Color> stack;
    for (int pass = 0; pass < 2; ++pass) {
        for (const TagCase& c : cases) {
            // The vector may be longer than the count returned, so entries past the count are
            // ignored below.
            const std::size_t count = parseColorTags(c.text, kBase, runs, stack);
            ASSERT_LE(count, runs.size()) << c.name;
            EXPECT_EQ(std::vector<ColoredRun>(runs.begin(), runs.begin() + count), c.runs)
                << c.name << " on pass " << pass;
        }
        // Gives the cases new predecessors: Empty follows Plain on the first pass and OneTag on
        // the second.
        std::reverse(cases.begin(), cases.end());
    }
}

TEST(ColorTags, MalformedInputIsShownWhole) {
    // Cut a tagged text at every length: whatever is not a complete tag must come back as text.
    const std::string full = "<color=#AABBCCDD>hi</color>";
    // Stops one short of the full length, so the closing tag is never complete: the longest cut,
    // 26, must show "hi</color".
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::string cut = full.substr(0, n);
        std::string joined;
        for (const auto& run : parseColorTags(cut, kBase)) joined += run.text;
        // The opening tag is 17 characters long: 8 for "<color=#", 8 digits and the closing
        // bracket. A cut at 16 comes back whole, a cut at 19 comes back as "hi".
        const bool tagComplete = n >= 17;
        EXPECT_EQ(joined, tagComplete ? cut.substr(17) : cut) << "cut at " << n;
    }
}

}  // namespace
}  // namespace hm
