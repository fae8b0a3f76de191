/*
 * Checks the text form of a solution and the saved versions of a board. One group of tests runs
 * texts through the parser and the formatters alone; the other opens them in a GameSession, where
 * they become units on the board, and reads the board back with boardSolutionString, so one string
 * comparison covers both directions. Such a comparison needs canonical input, which is why the
 * helpers write coordinates with formatStoredFloat. Version tests go through the session's
 * DataManager: OpenVersion takes its text from strToLoad, which must be set first, while Save and
 * CopyPaste work on the current board.
 */
#include "persistence/solution_string.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "board/grid_cell.hpp"
#include "goals/level_units.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/read_limited.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Every number here is already in its shortest stored form and the orders run 1, 2, 3, so the text
// can be compared character by character after a round trip.
constexpr const char* kLevel20Fixed =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";

// Gives the cell's centre as "x;y": the last two fields of a module entry, and the only two after
// the kind in a combiner entry.
std::string cellText(LevelCell c) {
    return formatStoredFloat(at(c.k, c.j).x) + ";" + formatStoredFloat(at(c.k, c.j).y);
}

// Builds the seven fields in stored order. For example ("PushPull", 120, 1, "False", 3, c) gives
// "PushPull;120;1;False;3;" followed by the two coordinates of c.
std::string moduleEntry(const char* kind, int rotation, int order, const char* sw, int pMode,
                        LevelCell c) {
    return std::string(kind) + ";" + std::to_string(rotation) + ";" + std::to_string(order) + ";" +
           sw + ";" + std::to_string(pMode) + ";" + cellText(c);
}

// Five free cells in column 2; generator and collector apart in column 5.
LevelDescription columnBoard() {
    LevelDescription d = smallBoard({{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, {5, 2}, sides({1}),
                                    {5, 5}, sides({1}));
    // DeleteAllFreesTheCellsAndClearsTheDigits expects this number in the unit display once the
    // board is empty, so change both together.
    d.LUnits = 6;
    return d;
}

// Finds the cell by a physics lookup at its centre. Tests look up both free and used cells, which
// lie on different layers, so kGridMask has to cover both. The tests dereference the result
// directly, so the cell must exist on the board.
GameObject* cellObject(GameSession& s, LevelCell c) {
    TriggerArea* a = s.world().physics().overlapPoint(at(c.k, c.j), board::kGridMask);
    return a ? &a->gameObject() : nullptr;
}

// Puts the separator before each entry except the first, so the result has no leading or trailing
// '*' and can be compared with the parsed text.
std::string joined(const std::vector<SolutionEntry>& entries) {
    std::string out;
    for (const auto& e : entries)
        out += (out.empty() ? "" : "*") +
               (e.isCombiner() ? formatCombinerEntry(e.x, e.y) : formatModuleEntry(e));
    return out;
}

// The combiner's template, when the piece templates have one.
template <class Pieces>
TemplateRef combinerTemplate(const Pieces& p) {
    // Because p has a dependent type, a missing combiner member makes the condition false instead
    // of stopping compilation. The caller then gets nullptr and skips its test.
    if constexpr (requires { p.combiner; })
        return p.combiner;
    else
        return nullptr;
}

ObjectRef face(GameSession& s, const char* name) {
    return s.scene().instantiate(Template{name, nullptr}).ref();
}

// A reference whose object is no longer in the scene counts as hidden.
bool shown(GameSession& s, ObjectRef r) {
    GameObject* o = s.scene().get(r);
    return o && o->activeSelf();
}

}  // namespace

TEST(SolutionString, ParsesAndWritesBackTheSameText) {
    // The four texts cover several modules, a module with a combiner, a combiner with no module,
    // and a negative coordinate.
    for (const std::string& text :
         {std::string(kLevel20Fixed),
          std::string("PushPull;300;1;True;2;10.14;3.44*Combiner;4.62;9.8"),
          std::string("Combiner;4.62;9.8"), std::string("Mover;60;1;False;3;-1;0.26")}) {
        SCOPED_TRACE(text);
        const ParsedSolution p = parseSolutionString(text);
        EXPECT_EQ(p.skipped, 0);
        EXPECT_EQ(joined(p.entries), text);
    }
    const ParsedSolution p = parseSolutionString(kLevel20Fixed);
    ASSERT_EQ(p.entries.size(), 3u);
    const SolutionEntry& second = p.entries[1];
    EXPECT_EQ(second.kind, "PushPull");
    EXPECT_EQ(second.rotation, 240.0f);
    EXPECT_EQ(second.order, 2);
    EXPECT_EQ(second.switchText, "True");
    EXPECT_EQ(second.phaseMode, 3);
    EXPECT_FLOAT_EQ(second.x, 4.62f);
    EXPECT_FLOAT_EQ(second.y, 14.57f);
    // An empty text holds no entries and no faults. This differs from an empty entry beside a
    // separator, which counts as skipped.
    EXPECT_TRUE(parseSolutionString("").entries.empty());
    EXPECT_EQ(parseSolutionString("").skipped, 0);
}

TEST(SolutionString, NumbersUseTheShortestStoredForm) {
    struct Written {
        float value;
        const char* text;
    };
    // The less obvious cases: negative zero loses its sign, 12.345678 is rounded to seven
    // significant digits, and 1234567 is written out without an exponent.
    const Written written[] = {{6, "6"},     {10.59f, "10.59"},        {300, "300"},
                               {-3, "-3"},   {4.62f, "4.62"},          {0.26f, "0.26"},
                               {-0.0f, "0"}, {12.345678f, "12.34568"}, {1234567, "1234567"},
                               {0.5f, "0.5"}};
    for (const Written& w : written) EXPECT_EQ(formatStoredFloat(w.value), w.text) << w.value;

    for (const Written& w : written) {
        // Starts at -1, which is not among the values, so a parser that reports success without
        // storing anything is noticed.
        float back = -1;
        ASSERT_TRUE(parseStoredFloat(w.text, back)) << w.text;
        // The comparison allows four float steps. 12.34568 differs from 12.345678 by about
        // 0.000002, roughly two steps at that size, so the rounded text still passes.
        EXPECT_FLOAT_EQ(back, w.value) << w.text;
    }
    // The whole text must be a number, not just its beginning, hence the cases with spaces, a
    // comma or extra dots. "1e40" is well formed but exceeds the largest float, about 3.4e38.
    for (const char* bad :
         {"", "+3", "1,5", " 6", "6 ", "nan", "NaN", "inf", "-inf", "0x10", "1e40", "6..", "-"}) {
        float out = 42;
        EXPECT_FALSE(parseStoredFloat(bad, out)) << '"' << bad << '"';
        EXPECT_EQ(out, 42.0f) << "a rejected text leaves the value alone";
    }
    int i = 0;
    EXPECT_TRUE(parseStoredInt("-3", i));
    EXPECT_EQ(i, -3);
    // The last text has only digits but does not fit a 32-bit int, whose maximum is 2147483647.
    for (const char* bad : {"", "+3", "1.5", "3 ", "99999999999"})
        EXPECT_FALSE(parseStoredInt(bad, i)) << bad;

    // Every cell centre of the board band survives being written and read back, whole numbers
    // without a decimal point.
    for (int k = -1; k <= 5; ++k)
        for (int j = 0; j <= 12; ++j) {
            const Vec2 p = at(k, j);
            float x = 0, y = 0;
            ASSERT_TRUE(parseStoredFloat(formatStoredFloat(p.x), x));
            ASSERT_TRUE(parseStoredFloat(formatStoredFloat(p.y), y));
            EXPECT_LT(distance({x, y}, p), 0.006f) << k << "," << j;
        }
    EXPECT_EQ(formatStoredFloat(at(2, 5).x), "6");

    // The device's language does not change the separator.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale takes ownership of the Comma facet and deletes it with the last locale that
    // uses it, so there is no delete here.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new Comma));
    // EXPECT carries on after a failure, so the previous locale is put back below. An ASSERT would
    // return early and leave the comma in force for later tests.
    EXPECT_EQ(formatStoredFloat(10.59f), "10.59");
    float v = 0;
    EXPECT_TRUE(parseStoredFloat("10.59", v));
    std::locale::global(previous);
}

TEST(SolutionString, MalformedEntriesAreSkippedAndCountedAndTheRestKept) {
    const std::string good1 = "PushPull;0;1;True;1;6;9";
    const std::string good2 = "PushPull;60;2;False;2;4.62;10.59";
    const char* bad[] = {
        "PushPull;0;3;True;1;6",      // too few fields
        "PushPull;x;3;True;1;6;9",    // rotation not a number
        "PushPull;0;3.5;True;1;6;9",  // order not a whole number
        "PushPull;0;3;True;one;6;9",  // phase mode not a number
        "Teleporter;0;3;True;1;6;9",  // unknown kind
        "",                           // empty entry
        "PushPull;+60;3;True;1;6;9",  // plus sign
        "PushPull;0;3;True;1;nan;9",  // not a finite number
        "PushPull;0;3;True;1;6;inf",
        "Combiner;4.62",  // a combiner without y
        "Combiner;4.62;y",
    };
    for (const char* b : bad) {
        SCOPED_TRACE('"' + std::string(b) + '"');
        // The faulty entry stands between two good ones, which shows that parsing resumes at the
        // next '*' and that the order of the kept entries does not change.
        const ParsedSolution p = parseSolutionString(good1 + "*" + b + "*" + good2);
        EXPECT_EQ(p.skipped, 1);
        EXPECT_EQ(p.problems.size(), 1u);
        EXPECT_EQ(joined(p.entries), good1 + "*" + good2);
    }
    // Three separators enclose four empty entries, and each one counts.
    EXPECT_EQ(parseSolutionString("***").skipped, 4);
}

TEST(SolutionString, ARepeatedFaultIsReportedAFewTimesThenCounted) {
    // A megabyte of "*" is a million empty entries: every one is counted as skipped, but the
    // log gets the first few and one line for the rest, per kind of fault.
    const std::string stars(kMaxInputBytes - 100, '*');
    // The tail adds 66 characters to the stars, which stay 100 short of the limit, so the text is
    // still read.
    const std::string text =
        stars + "*PushPull;0;1;True;1;6;9*PushPull;0;3;True;1;6*PushPull;0;3;True;1";
    const ParsedSolution p = parseSolutionString(text);
    // With N stars, the tail's first '*' makes N + 1 empty entries. The good entry is then number
    // N + 2 and the two short ones are N + 3 and N + 4, which gives N + 1 + 2 skipped.
    EXPECT_EQ(p.skipped, static_cast<int>(stars.size()) + 1 + 2);
    ASSERT_EQ(p.entries.size(), 1u);
    // Three empty entries get a line each, and the other N + 1 - 3 share the summary, which comes
    // last. The short entries still get their own lines although the unknown kinds have used up
    // theirs.
    const std::vector<std::string> expected = {
        "entry 1 (\"\"): unknown kind",
        "entry 2 (\"\"): unknown kind",
        "entry 3 (\"\"): unknown kind",
        "entry " + std::to_string(stars.size() + 3) +
            " (\"PushPull;0;3;True;1;6\"): a module needs 7 fields, found 6",
        "entry " + std::to_string(stars.size() + 4) +
            " (\"PushPull;0;3;True;1\"): a module needs 7 fields, found 5",
        std::to_string(stars.size() + 1 - 3) + " more entries: unknown kind",
    };
    EXPECT_EQ(p.problems, expected);
}

TEST(SolutionString, ATextBeyondTheLimitIsNotRead) {
    const std::string entry = "PushPull;0;1;True;1;6;9";
    std::string text = entry;
    while (text.size() <= kMaxInputBytes) text += "*" + entry;
    const ParsedSolution p = parseSolutionString(text);
    EXPECT_TRUE(p.tooLarge);
    EXPECT_TRUE(p.entries.empty());
    // The text is refused as a whole and counts as one skip, however many entries it holds.
    EXPECT_EQ(p.skipped, 1);
    ASSERT_EQ(p.problems.size(), 1u);
    EXPECT_NE(p.problems[0].find("larger than 1 MB"), std::string::npos) << p.problems[0];
    // The cut may fall inside an entry, so only the size flag is checked here.
    EXPECT_FALSE(parseSolutionString(text.substr(0, kMaxInputBytes)).tooLarge)
        << "exactly the limit is read";
}

TEST(Versions, EntriesWithNoFreeCellAreLoggedAFewTimesThenCounted) {
    GameSession s;
    s.openLevel(columnBoard(), "");
    std::vector<std::string> log;
    // The sink is set after the level is opened, so only lines from OpenVersion are collected. It
    // writes to the local log and must be replaced before that goes out of scope.
    const LogSink previous = setLogSink([&](std::string_view line) { log.emplace_back(line); });
    std::string text;
    // columnBoard has no cell {9, 9}, so all 50 entries fail for the same reason: three are logged
    // singly and 50 - 3 = 47 are summed up.
    for (int i = 0; i < 50; ++i)
        text += (i ? "*" : "") + moduleEntry("PushPull", 0, 1, "True", 1, {9, 9});
    s.dataManager().strToLoad = text;
    s.dataManager().OpenVersion();
    setLogSink(previous);
    EXPECT_EQ(s.dataManager().lastSkipped, 50);
    const auto mentions = [&](const std::string& part) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(mentions("no free cell there"), 4) << "three entries and the count";
    EXPECT_EQ(mentions("47 more entries: no free cell there"), 1);
}

TEST(SolutionString, TheBoardIsWrittenAsItWasOpened) {
    GameSession s;
    s.openLevel(loadLevelFile(levelFilePath(s.dataDir(), 20)).value(), kLevel20Fixed);
    s.step();
    const std::string text = s.dataManager().boardSolutionString();
    EXPECT_EQ(text, kLevel20Fixed);
    EXPECT_NE(text.back(), '*');
    EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 2);
}

TEST(Versions, AnEmptyVersionRebuildsNothingAndSendsNoCheck) {
    GameSession s;
    s.openLevel(columnBoard(), "");
    s.step();
    int checks = 0;
    // The spy is attached after the level has opened and stepped, so checks sent during opening
    // are not in the count.
    s.scene()
        .findWithTag(board::kTagLevelUnits)
        ->add<Spy>(std::vector<std::string>{"Check"}, [&](const std::string&) { ++checks; });
    s.dataManager().strToLoad = "";
    s.dataManager().OpenVersion();
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnit), 0u);
    s.dataManager().strToLoad = moduleEntry("PushPull", 0, 1, "True", 1, {2, 2});
    s.dataManager().OpenVersion();
    EXPECT_EQ(checks, 1) << "a rebuild recounts once";
}

TEST(Versions, OpeningRestoresEveryFieldAndTheFirstEntryOfACellWins) {
    GameSession s;
    // The second entry names the same cell as the first, so it is skipped and two units remain
    // from three entries.
    s.openLevel(columnBoard(), moduleEntry("PushPull", 120, 1, "False", 3, {2, 3}) + "*" +
                                   moduleEntry("PushPull", 240, 2, "True", 1, {2, 3}) + "*" +
                                   moduleEntry("PushPull", 60, 2, "True", 2, {2, 5}));
    EXPECT_EQ(s.dataManager().lastSkipped, 1);
    s.step();
    auto units = s.scene().findAllWithTag(board::kTagUnit);
    ASSERT_EQ(units.size(), 2u);
    GameObject* first = objectAt(s.scene(), board::kTagUnit, at(2, 3));
    ASSERT_NE(first, nullptr);
    auto* m = first->get<Module>();
    EXPECT_EQ(first->name(), "PushPull");
    EXPECT_EQ(first->rotation(), 120.0f);
    EXPECT_FALSE(m->push);
    EXPECT_EQ(m->pMode, 3);
    // The phase mode and the order are held by both Module and Flag, and opening must set them
    // alike in both.
    EXPECT_EQ(first->get<Flag>()->pMode, 3);
    EXPECT_EQ(first->get<Flag>()->counter, 1);
    EXPECT_EQ(m->currentCounter, 1);
    EXPECT_EQ(m->currentRotation, 120.0f);
    EXPECT_FALSE(m->currentSwitch);
    EXPECT_EQ(m->p1, 0);
    EXPECT_EQ(m->p2, 1);
    GameObject* cell = cellObject(s, {2, 3});
    // A taken cell is marked by both its tag and its layer, and its digit shows the order of the
    // unit on it.
    EXPECT_EQ(cell->tag(), board::kTagUsedGridCell);
    EXPECT_EQ(cell->layer(), board::kUsedGridLayer);
    EXPECT_EQ(cell->get<GridCell>()->text->text, "1");
    EXPECT_EQ(cellObject(s, {2, 5})->get<GridCell>()->text->text, "2");
}

TEST(Versions, ASwitcherComesBackWithItsTemplatesSwitchState) {
    GameSession s;
    if (!s.dataManager().Switcher) GTEST_SKIP() << "no Switcher template yet";
    s.openLevel(columnBoard(), moduleEntry("Switcher", 0, 1, "False", 1, {2, 3}));
    GameObject* u = objectAt(s.scene(), board::kTagUnit, at(2, 3));
    ASSERT_NE(u, nullptr);
    // The entry says "False", yet push is true: for a Switcher the stored switch text does not
    // override the template.
    EXPECT_TRUE(u->get<Module>()->push);
}

TEST(Versions, CombinerEntriesComeAfterTheModulesAndStandAloneWithoutASeparator) {
    GameSession s;
    if (!combinerTemplate(s.pieces()) || !s.dataManager().Combiner)
        GTEST_SKIP() << "no Combiner template yet";
    const std::string combiner = "Combiner;" + cellText({2, 4});
    s.openLevel(columnBoard(), combiner);
    s.step();
    EXPECT_EQ(s.dataManager().boardSolutionString(), combiner);
    EXPECT_EQ(cellObject(s, {2, 4})->tag(), board::kTagUsedGridCell);
    EXPECT_EQ(s.levelUnits().currentUnits, 0) << "the combiner is not a module";

    const std::string both = moduleEntry("PushPull", 0, 1, "True", 1, {2, 2}) + "*" + combiner;
    // Opening again in the same session must clear the first combiner, because this text puts one
    // on the same cell.
    s.openLevel(columnBoard(), both);
    s.step();
    EXPECT_EQ(s.dataManager().boardSolutionString(), both);
}

TEST(Versions, CopyOnAnEmptyBoardCopiesNothing) {
    GameSession s;
    DataManager& dm = s.dataManager();
    dm.CopyButton = face(s, "Copy");
    dm.PasteButton = face(s, "Paste");
    s.openLevel(columnBoard(), "");
    s.step();
    dm.CopyPaste();
    EXPECT_EQ(dm.copyBuffer, "");
    EXPECT_TRUE(shown(s, dm.CopyButton));
    // With nothing copied the button stays on Copy, so there is no empty paste to offer.
    EXPECT_FALSE(shown(s, dm.PasteButton));
}

TEST(Versions, CopyInAPasteInBGivesBTheArrangementOfA) {
    GameSession s;
    DataManager& dm = s.dataManager();
    dm.CopyButton = face(s, "Copy");
    dm.PasteButton = face(s, "Paste");
    const std::string a = moduleEntry("PushPull", 0, 1, "True", 1, {2, 2}) + "*" +
                          moduleEntry("PushPull", 300, 2, "False", 2, {2, 4});
    s.openLevel(columnBoard(), a);
    s.step();
    dm.CopyPaste();
    EXPECT_EQ(dm.copyBuffer, a);
    EXPECT_FALSE(shown(s, dm.CopyButton));
    EXPECT_TRUE(shown(s, dm.PasteButton));

    // Stores the arrangement as version A and opens B, which has no text yet. The copy buffer has
    // to outlive this change.
    dm.Save(2);
    s.step();
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnit), 0u) << "version B is empty";
    // The same call now pastes, since the buffer is filled. Pasting empties it and brings the Copy
    // button back.
    dm.CopyPaste();
    s.step();
    EXPECT_EQ(dm.copyBuffer, "");
    EXPECT_TRUE(shown(s, dm.CopyButton));
    EXPECT_FALSE(shown(s, dm.PasteButton));
    EXPECT_EQ(dm.currentVersion, 2);
    EXPECT_EQ(dm.boardSolutionString(), a);
    // The values 1 to 3 open A, B and C. With 4 the test checks that the board is stored in the
    // current version, here B.
    dm.Save(4);
    EXPECT_EQ(dm.strB, a);
    EXPECT_EQ(dm.strA, a);
}

TEST(Versions, SaveStoresTheBoardOpensTheChosenVersionAndSwitchesTheButtons) {
    GameSession s;
    DataManager& dm = s.dataManager();
    const ObjectRef faces[6] = {face(s, "OpenAGray"), face(s, "OpenAGreen"),
                                face(s, "OpenBGray"), face(s, "OpenBGreen"),
                                face(s, "OpenCGray"), face(s, "OpenCGreen")};
    dm.OpenAGray = faces[0], dm.OpenAGreen = faces[1], dm.OpenBGray = faces[2];
    dm.OpenBGreen = faces[3], dm.OpenCGray = faces[4], dm.OpenCGreen = faces[5];
    const std::string a = moduleEntry("PushPull", 0, 1, "True", 1, {2, 2});
    // The unit with order 1 is on {2, 5} and the one with order 2 on {2, 3}, so writing the units
    // back by rising cell number would not give this text.
    const std::string b = moduleEntry("PushPull", 180, 1, "False", 1, {2, 5}) + "*" +
                          moduleEntry("PushPull", 60, 2, "True", 3, {2, 3});
    s.openLevel(columnBoard(), a);
    s.step();
    dm.strB = b;
    // Gives one digit per face in the order of the array. The open version shows green and the
    // others gray, so "100110" means that B is open.
    auto faceString = [&] {
        std::string out;
        for (ObjectRef f : faces) out += shown(s, f) ? '1' : '0';
        return out;
    };
    struct Open {
        int version;
        const char* faces;  // AGray AGreen BGray BGreen CGray CGreen
        std::string board;
    };
    // Going back to A after B and after C makes each of them be stored once from the board, so a
    // version saved under the wrong letter shows up in the final checks.
    const Open opens[] = {{2, "100110", b}, {1, "011010", a}, {3, "101001", ""}, {1, "011010", a}};
    for (const Open& o : opens) {
        SCOPED_TRACE("open " + std::to_string(o.version));
        dm.Save(o.version);
        s.step();
        EXPECT_EQ(dm.currentVersion, o.version);
        EXPECT_EQ(faceString(), o.faces);
        EXPECT_EQ(dm.boardSolutionString(), o.board);
    }
    EXPECT_EQ(dm.strA, a);
    EXPECT_EQ(dm.strB, b) << "B was stored when A was opened again";
    EXPECT_EQ(dm.strC, "");
}

TEST(Versions, DeleteAllFreesTheCellsAndClearsTheDigits) {
    GameSession s;
    const std::string a = moduleEntry("PushPull", 0, 1, "True", 1, {2, 2}) + "*" +
                          moduleEntry("PushPull", 60, 2, "True", 1, {2, 4});
    s.openLevel(columnBoard(), a);
    s.step();
    s.dataManager().DeleteAll();
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnit), 0u) << "gone from every search at once";
    // Tag, layer and digit must all be reset, or the cell would still look taken in one of these
    // respects.
    for (LevelCell c : {LevelCell{2, 2}, LevelCell{2, 4}}) {
        GameObject* cell = cellObject(s, c);
        EXPECT_EQ(cell->tag(), board::kTagGridCell);
        EXPECT_EQ(cell->layer(), board::kGridCellLayer);
        EXPECT_EQ(cell->get<GridCell>()->text->text, "");
    }
    EXPECT_EQ(cellObject(s, {5, 2})->tag(), board::kTagUsedGridCell)
        << "the generator's cell stays taken";
    // No units are placed, so the display is back at the full LUnits of columnBoard.
    EXPECT_EQ(s.levelUnits().text1->text, "6");
    s.step();
    s.dataManager().strToLoad = a;
    s.dataManager().OpenVersion();
    EXPECT_EQ(s.dataManager().lastSkipped, 0) << "the freed cells take the arrangement again";
    EXPECT_EQ(s.scene().countWithTag(board::kTagUnit), 2u);
}
