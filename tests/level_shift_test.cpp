/*
 * Boards are held to the free area between the palette row below and the bars above, and moving
 * one by whole rows must change nothing about how it reads or plays. One-column boards give shifts
 * that can be worked out by hand. Levels from the data directory are then moved down, written,
 * read back and run, with the top bars as the only bound, because going down may take a board
 * under the palette. The last test starts the built program as its own process and judges it by
 * exit code, output and the bytes it leaves in its files.
 */
#include "tools/level_shift.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scene/level_file.hpp"
#include "test_support.hpp"
#include "tools/game_band.hpp"
#include "tools/level_check.hpp"
#include "tools/level_writer.hpp"
#include "tools/reference_runs.hpp"

namespace hm {
namespace {

using test::sides;

// Binary mode keeps the bytes as they stand, so comparing two results also compares line endings.
// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path levelsDir() {
    return std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels";
}

TEST(BoardArea, EachCellIsPlacedAgainstThePanelsItWouldRunUnder) {
    struct Case {
        LevelCell cell;
        const char* why;  // "" when the cell is in the free area
    };
    // The cells stand on both sides of each limit. Column 2 is free from row 5 to row 11, seven
    // rows in all, and the shift tests below count on these two figures.
    const Case cases[] = {
        {{2, 5}, ""},                       // even column's lowest row clear of the palette
        {{2, 4}, "under the palette row"},  // its lower edge reaches into the tap circles
        {{1, 5}, ""},                       // odd columns sit half a row lower
        {{1, 4}, "under the palette row"},  //
        {{2, 11}, ""},                      // just under the meters
        {{2, 12}, "under the top bars"},    //
        {{4, 10}, ""},                      // under the budget a column ends a row lower
        {{4, 11}, "under the top bars"},    // clear of the meters, not of the budget
        {{5, 11}, ""},                      // odd column: its top row stays under 19
        {{-1, 11}, ""},                     // under the MENU button
        {{-1, 12}, "under the top bars"},   //
        {{-2, 7}, "left of the band"},      //
        {{6, 7}, "right of the band"},      //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell.k) + "," + std::to_string(c.cell.j));
        EXPECT_EQ(whyOutsideGameBand(c.cell), c.why);
    }
    // The free area is taken from where the panels stand, not from figures of its own.
    EXPECT_FLOAT_EQ(kBandBottom, kPaletteY + kPaletteTapRadius);
    // The top of the band depends on the column: each panel ends it at its lower edge, the centre
    // less half the height.
    EXPECT_FLOAT_EQ(bandTopOver(4), kBudgetFigureY - kBudgetFigureHeight * 0.5f);
    EXPECT_FLOAT_EQ(bandTopOver(-1), kMenuButtonY - kMenuButtonHeight * 0.5f);
    EXPECT_FLOAT_EQ(bandTopOver(2), kHudTop - kBarMeterHeight * 0.5f);
}

TEST(BoardArea, EveryLevelFileKeepsItsBoardClearOfThePanels) {
    // The range is written out, so a level numbered above 121 is covered here once the bound is
    // raised.
    for (int n = 1; n <= 121; ++n) {
        SCOPED_TRACE(n);
        const FileCheck fc = checkLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, n));
        ASSERT_TRUE(fc.level);
        std::string outside;
        // Other problems the checker reports don't count here. The match goes by the message's
        // wording, which has to stay in step with the checker, or nothing is collected and the
        // comparison below holds for any board.
        for (const auto& p : fc.problems)
            if (p.find("lies outside the game band") != std::string::npos) outside += p + "\n";
        EXPECT_EQ(outside, "");
    }
}

// A level of one column: cells from row `low` to row `high` of column 2, the generator and the
// collector at its ends.
LevelDescription column(int low, int high) {
    LevelDescription d = test::smallBoard({}, {2, low}, sides({1, 4}), {2, high}, sides({1, 4}));
    // The two end rows belong to the generator and the collector, so only the rows strictly
    // between are added: column(5, 8) adds 6 and 7.
    for (int j = low + 1; j < high; ++j) d.cells.push_back({2, j});
    return d;
}

TEST(LevelShift, TheSmallestShiftThatFitsIsChosenAndATallBoardHasNone) {
    struct Case {
        const char* what;
        LevelDescription level;
        std::optional<int> rows;
    };
    // Rows 5 to 11 are free in column 2. Rows 3 to 8 need +2 to bring the lowest to 5, rows 6 to
    // 12 need -1 to bring the highest to 11, and rows 3 to 9 fill the band exactly after +2. Rows
    // 3 to 12 are ten rows, so no shift fits them.
    const Case cases[] = {
        {"clear already", column(5, 8), 0},
        {"two rows under the palette", column(3, 8), 2},
        {"one row under the top bars", column(6, 12), -1},
        {"exactly the band's height", column(3, 9), 2},
        {"a row taller than the band", column(3, 12), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(smallestFittingShift(c.level), c.rows);
        // The chosen shift is also carried out, so the search and the move have to agree on what
        // fits. This includes a shift of 0, which must be accepted.
        if (c.rows) {
            EXPECT_TRUE(boardInGameBand(shiftLevel(c.level, *c.rows).value()));
        }
    }
    // This search looks at the top alone: row 12 has to come down to 11, although the lower end is
    // under the palette already.
    EXPECT_EQ(highestShiftUnderTopBars(column(3, 12)), -1);
}

TEST(LevelShift, AShiftThatLeavesTheLatticeOrTheBandIsRefusedWithTheReason) {
    const LevelDescription base = column(5, 8);  // free cells [2, 6] and [2, 7]
    struct Case {
        const char* what;
        std::string solution, par;
        int rows;
        ShiftBound bound;
        const char* says;  // "" when the shift is taken
    };
    // The base board covers rows 5 to 8. Up 4 puts the collector on row 12, and down 1 puts the
    // generator on row 4, each one row too far. The same two moves are repeated with the top bars
    // as the only bound, where going down is accepted and going up is still refused.
    const Case cases[] = {
        {"on the cell centres", "PushPull;0;1;True;1;6;10.59", "Combiner;6;12.18", 2,
         ShiftBound::Band, ""},
        {"a piece between two cells", "PushPull;0;1;True;1;6;11", "", 1, ShiftBound::Band,
         "solution \"s\" puts a piece off the cell centres"},
        {"a par piece between two columns", "", "Combiner;6.5;12.18", 1, ShiftBound::Band,
         "the par arrangement puts a piece off the cell centres"},
        {"an entry that cannot be read", "PushPull;0;1", "", 1, ShiftBound::Band,
         "off the cell centres"},
        {"into the top bars", "", "", 4, ShiftBound::Band,
         "moved by 4 rows, collector [2, 12] would lie outside the game band, under the top "
         "bars"},
        {"into the palette row", "", "", -1, ShiftBound::Band, "under the palette row"},
        {"into the palette row when only the top bars bind", "", "", -1, ShiftBound::TopBars, ""},
        {"into the top bars when only the top bars bind", "", "", 4, ShiftBound::TopBars,
         "under the top bars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelDescription d = base;
        // Solution and par are both set in every case, one or both with empty text. An empty
        // arrangement has no piece to be off a cell centre, so the refusal comes from the other
        // text or from the board.
        d.solutions = {{"s", c.solution, 2, "complete"}};
        d.par = Par{1, c.par, false};
        const Expected<LevelDescription> moved = shiftLevel(d, c.rows, c.bound);
        if (std::string(c.says).empty()) {
            ASSERT_TRUE(moved) << moved.error();
            EXPECT_EQ(moved.value().cells[0].j, d.cells[0].j + c.rows);
        } else {
            ASSERT_FALSE(moved);
            EXPECT_NE(moved.error().find(c.says), std::string::npos) << moved.error();
        }
    }
    LevelDescription d = base;
    d.solutions = {{"s", "PushPull;0;1;True;1;6;10.59*Combiner;6;12.18", 2, "complete"}};
    // A row is 1.59 high, so two rows add 3.18: 10.59 becomes 13.77 and 12.18 becomes 15.36. The
    // other fields of each entry stay as they were.
    EXPECT_EQ(shiftLevel(d, 2).value().solutions[0].text,
              "PushPull;0;1;True;1;6;13.77*Combiner;6;15.36");
}

TEST(LevelShift, EveryFileComesBackByteForByteFromAShiftThereAndBack) {
    // Entries are not filtered by extension, so whatever lies in this directory has to be a level
    // file.
    for (const auto& entry : std::filesystem::directory_iterator(levelsDir())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = slurp(entry.path());
        EXPECT_EQ(formatLevelJson(text), text) << "the layout of the files is kept";
        // Down and up again: a board may run under the palette row on the way.
        const auto down = shiftLevelText(text, name, -2, ShiftBound::TopBars);
        ASSERT_TRUE(down) << down.error();
        // Without a real change on the way down, the round trip would prove nothing.
        EXPECT_NE(down.value(), text);
        // The moved file reads back, every mark still on the board it moved with.
        const auto reread = parseLevelFile(down.value(), name);
        ASSERT_TRUE(reread) << reread.error();
        const auto back = shiftLevelText(down.value(), name, 2, ShiftBound::TopBars);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back.value(), text);
    }
}

TEST(LevelShift, TutorialMarksMoveWithTheBoard) {
    const LevelDescription level =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 1)).value();
    // The loops below would pass on empty lists, so level 1 must have both anchors and a tutorial
    // area.
    ASSERT_FALSE(level.anchors.empty());
    ASSERT_FALSE(level.tutorialArea.empty());
    const LevelDescription moved = shiftLevel(level, -1, ShiftBound::TopBars).value();
    for (std::size_t i = 0; i < level.anchors.size(); ++i)
        EXPECT_EQ(moved.anchors[i].cell,
                  (LevelCell{level.anchors[i].cell.k, level.anchors[i].cell.j - 1}));
    for (std::size_t i = 0; i < level.tutorialArea.size(); ++i)
        EXPECT_EQ(moved.tutorialArea[i].j, level.tutorialArea[i].j - 1);
    for (std::size_t i = 0; i < level.hints.size(); ++i) {
        EXPECT_EQ(moved.hints[i].control, level.hints[i].control);
        // A hint need not have a cell. One that has moves down with the board, and the control is
        // the same either way.
        if (level.hints[i].cell) {
            EXPECT_EQ(moved.hints[i].cell->j, level.hints[i].cell->j - 1);
        }
    }
}

// Every reference solution and the par arrangement of a level, run as it stands and moved by
// a few rows: the runs must not tell the two apart.
TEST(LevelShift, EveryArrangementEndsTheSameOnTheMovedBoard) {
    for (int n : {8, 27, 40, 99, 121}) {
        SCOPED_TRACE(n);
        const LevelDescription level =
            loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, n)).value();
        const LevelDescription moved = shiftLevel(level, -2, ShiftBound::TopBars).value();
        std::vector<ReferenceSolution> before = level.solutions, after = moved.solutions;
        // Par goes last into both lists, so an index names the same arrangement before and after.
        // It has no score of its own to name.
        if (level.par) {
            before.push_back({"par", level.par->text, std::nullopt, "complete"});
            after.push_back({"par", moved.par->text, std::nullopt, "complete"});
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].name);
            // Equal texts would mean that the pieces had stayed behind while the board moved.
            ASSERT_NE(before[i].text, after[i].text);
            const RunOutcome a = runReference(level, before[i], HEXMACHINA_SOURCE_DATA_DIR).outcome;
            const RunOutcome b = runReference(moved, after[i], HEXMACHINA_SOURCE_DATA_DIR).outcome;
            EXPECT_EQ(a.result, b.result);
            EXPECT_EQ(a.score, b.score);
            EXPECT_EQ(a.frames, b.frames);
            EXPECT_EQ(a.collected, b.collected);
            // Two runs that skipped equally many would still agree with each other, so each count
            // is held to zero by itself.
            EXPECT_EQ(a.skipped, 0);
            EXPECT_EQ(b.skipped, 0);
        }
    }
}

// What a run of the program left behind. The exit code stays -1 when the process could not be
// started or did not end by exiting.
struct Ran {
    int exitCode = -1;
    std::string out;
};

// Runs the program's design command through the shell. The arguments are pasted in as given, so
// callers quote their own paths. Error output is joined to normal output, which lets the tests
// search both in one string.
Ran design(const std::string& args) {
    const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" +
                            HEXMACHINA_SOURCE_DATA_DIR + "' design " + args + " 2>&1";
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // The output is read to its end first, then pclose waits for the process. It returns a wait
    // status, from which the exit code has to be taken.
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void write(const std::filesystem::path& p, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the program is started on it.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(LevelShift, FitMovesOnlyWhatRunsUnderAPanelAndASecondRunChangesNothing) {
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hm-shift-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string clear = slurp(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 8));
    // Fitting must bring this back to the very bytes of level 8, so +2 has to be the fewest rows
    // that clear it. That holds while level 8 stands as low as the band allows, since +1 then
    // still leaves it under the palette.
    const std::string low = shiftLevelText(clear, "low", -2, ShiftBound::TopBars).value();
    // Ten rows from under the palette to the top row the meters allow: as high as it can stand
    // and still too tall.
    LevelDescription tallBoard = column(2, 11);
    // 5.82 is three rows of 1.59 below the 10.59 used above, so the piece sits on a cell centre.
    tallBoard.solutions = {{"idle", "PushPull;0;1;True;1;6;5.82", std::nullopt, "timeout"}};
    ASSERT_FALSE(smallestFittingShift(tallBoard));
    // The top is on row 11 already, so there is no room to raise the board and its file is
    // expected unchanged below.
    ASSERT_EQ(highestShiftUnderTopBars(tallBoard), 0);
    const std::string tall = formatLevelFile(tallBoard);
    write(dir / "clear.json", clear);
    write(dir / "low.json", low);
    write(dir / "tall.json", tall);
    const std::string files = "'" + (dir / "clear.json").string() + "' '" +
                              (dir / "low.json").string() + "' '" + (dir / "tall.json").string() +
                              "'";
    Ran r = design("shift --fit " + files);
    EXPECT_EQ(r.exitCode, 1) << r.out;  // the tall board is still reported
    EXPECT_NE(r.out.find("low.json: level 8 moved 2 rows up"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tall.json: level 5 is taller than the game band's free area"),
              std::string::npos)
        << r.out;
    // A file that needs no move is not mentioned in the output.
    EXPECT_EQ(r.out.find("clear.json"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(dir / "low.json"), clear) << "back where the fewest rows clear it";
    EXPECT_EQ(slurp(dir / "clear.json"), clear);
    EXPECT_EQ(slurp(dir / "tall.json"), tall);
    // The moved file now fits, so nothing may move again. The tall board is still in the list,
    // which is why only the word for a move is looked for.
    r = design("shift --fit " + files);
    EXPECT_EQ(r.out.find("moved"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(dir / "low.json"), clear);

    const std::string one = "'" + (dir / "clear.json").string() + "'";
    r = design("shift " + one + " --rows -2 --out '" + (dir / "out.json").string() + "'");
    EXPECT_EQ(r.exitCode, 1) << "down into the palette row: " << r.out;
    EXPECT_NE(r.out.find("under the palette row"), std::string::npos) << r.out;
    // A refused shift must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));
    // A command without a way to shift ends with 2, apart from the 1 of a shift that was refused.
    EXPECT_EQ(design("shift " + one).exitCode, 2) << "neither --rows nor --fit";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hm
