/*
 * Drafts, checks, shifts and draws level files for a designer, each as a sub-parser below
 * "design". The constructor binds every option to a field of the command object, parsing fills
 * those fields, and run() then picks the one branch whose parser was used. Output meant to be kept
 * or piped goes to standard output or the named file, and usage and file errors go to standard
 * error. The branches that take several files carry on after a bad one and fold what happened into
 * the exit code at the end.
 */
#include "app/design_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/option_checks.hpp"
#include "persistence/level_record.hpp"
#include "platform/painter.hpp"
#include "platform/sdl/contact_sheet.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/palette.hpp"
#include "tools/design_view.hpp"
#include "tools/game_band.hpp"
#include "tools/level_check.hpp"
#include "tools/level_shift.hpp"
#include "tools/level_writer.hpp"
#include "tools/random_draft.hpp"
#include "tools/reference_runs.hpp"

namespace hm {
namespace {

constexpr int kExitProblems = kExitIncomplete;  // a check found problems

// The arrangement the sheet shows on a board: the first reference solution that completes it.
std::string completingSolution(const LevelDescription& level) {
    // An empty result means no reference solution is expected to complete the level; the sheet
    // passes the same empty string when solutions are not asked for.
    for (const auto& s : level.solutions)
        if (s.expect == "complete") return s.text;
    return {};
}

}  // namespace

// The parser keeps references to the fields bound here, so the object must stay at one address
// until parsing is over.
DesignCommand::DesignCommand(CLI::App& app) {
    design_ = app.add_subcommand("design", "The level designer's tools");
    // Exactly one of the tools must be named; a bare "design" is a parse error.
    design_->require_subcommand(1);

    new_ = design_->add_subcommand(
        "new", "Draft a random level file (blocked cells, a generator, a collector)");
    // The upper limit is the largest 32-bit unsigned value, so the narrowing cast in runNew()
    // loses nothing.
    new_->add_option("--seed", seed_,
                     "Seed of the random numbers; the same seed drafts the same board")
        ->required()
        ->check(wholeNumberBetween(0, 4294967295LL));
    // Set before the option is added; without --cells the field keeps this value and not the 0
    // from its declaration.
    cells_ = kDefaultDraftCells;
    new_->add_option("--cells", cells_, "Size of the board shape before cells are blocked")
        ->check(wholeNumberBetween(3, static_cast<long long>(gameBandCells().size())));
    new_->add_option("--level", level_, "Level number written into the draft")
        ->check(wholeNumberBetween(1, kLevelCount));
    new_->add_option("--out", out_, "The level file to write (default: standard output)");
    new_->add_flag("--force", force_, "Replace the --out file if it exists");

    check_ =
        design_->add_subcommand("check", "Check level files and run their reference solutions");
    check_->add_option("FILE", files_, "Level files")->required();

    shift_ = design_->add_subcommand(
        "shift", "Move a level's board and every arrangement on it by whole rows");
    shift_->add_option("FILE", shiftFiles_, "Level files")->required();
    auto* rows = shift_->add_option("--rows", shiftRows_,
                                    "Rows to move the level by, up when positive (one file)");
    rows->check(wholeNumberBetween(-20, 20));
    auto* fit = shift_->add_flag("--fit", shiftFit_,
                                 "Move each file whose board leaves the game band by the fewest "
                                 "rows that bring it in, rewriting the file");
    // The parser refuses --fit together with --rows or --out: fitting works out its own distance
    // for each file and writes back to that file.
    rows->excludes(fit);
    shift_->add_option("--out", shiftOut_, "The level file to write (default: standard output)")
        ->excludes(fit);

    sheet_ = design_->add_subcommand("sheet", "Draw every level's board on one picture for review");
    sheet_->add_option("--out", sheetOut_, "The PNG file to write")->required();
    sheet_->add_flag("--solutions", sheetSolutions_,
                     "Show each board with its first completing solution");
    sheet_->add_flag("--markers", sheetMarkers_, "Show the design markers' icons over the boards");
    sheet_->add_option("--columns", sheetColumns_, "Boards per row")
        ->check(wholeNumberBetween(1, 40));
}

bool DesignCommand::chosen() const {
    return design_->parsed();
}

bool DesignCommand::draws() const {
    return sheet_->parsed();
}

// At most one of these parsers can have been used, so the order of the tests does not matter. The
// last return is reached only when none was.
int DesignCommand::run(const std::string& dataDir) {
    if (new_->parsed()) return runNew();
    if (check_->parsed()) return runCheck(dataDir);
    if (sheet_->parsed()) return runSheet(dataDir);
    if (shift_->parsed()) return runShift();
    return kExitBad;
}

int DesignCommand::runNew() {
    std::string why;
    // A draft that cannot be made is reported with the problems code, unlike the file errors
    // below, which return kExitBad.
    const auto draft = draftRandomLevel({static_cast<std::uint32_t>(seed_), cells_, level_}, &why);
    if (!draft) {
        std::cerr << "hexmachina design new: " << why << "\n";
        return kExitProblems;
    }
    const std::string text = formatLevelFile(*draft);
    // Only the level text goes to standard output, so it can be redirected into a file as it is.
    if (out_.empty()) {
        std::cout << text;
        return kExitOk;
    }
    std::error_code ec;
    // With the error code overload a failing lookup does not throw; it counts as "does not exist"
    // and the open below reports the trouble.
    if (!force_ && std::filesystem::exists(out_, ec)) {
        std::cerr << "hexmachina design new: " << out_ << " exists; give --force to replace it\n";
        return kExitBad;
    }
    std::ofstream file(out_, std::ios::binary | std::ios::trunc);
    // The flush brings buffered write errors to light before success is announced.
    if (!(file << text) || !file.flush()) {
        std::cerr << "hexmachina design new: cannot write " << out_ << "\n";
        return kExitBad;
    }
    std::cerr << "drafted level " << draft->level << " in " << out_ << ": " << draft->cells.size()
              << " free cells, " << draft->blocked.size()
              << " blocked; not solved yet, so design check reports it unsolved\n";
    return kExitOk;
}

// Checks each file on its own, runs the reference solutions of those that loaded, then checks the
// loaded levels as a set. A file without a level still has its messages printed but takes no part
// in the later two steps.
int DesignCommand::runCheck(const std::string& dataDir) {
    std::vector<FileCheck> checks;
    std::vector<LevelDescription> levels;
    bool unreadable = false, problems = false;
    for (const auto& f : files_) {
        checks.push_back(checkLevelFile(f));
        if (checks.back().unreadable) unreadable = true;
        if (checks.back().level) levels.push_back(*checks.back().level);
    }
    const std::vector<ReferenceRun> runs = runReferences(levels, findDataDir(dataDir));
    std::cout << referenceTable(runs);
    for (const auto& r : runs) problems = problems || !r.ok;
    for (const auto& c : checks) {
        if (c.unreadable) std::cout << *c.unreadable << "\n";
        for (const auto& p : c.problems) {
            // The loader's messages already name the file and line.
            std::cout << (p.rfind(c.file.string() + ":", 0) == 0 ? p : c.file.string() + ": " + p)
                      << "\n";
            problems = true;
        }
    }
    for (const auto& p : checkLevelSet(levels)) {
        std::cout << p << "\n";
        problems = true;
    }
    std::cout << files_.size() << " files, " << runs.size() << " solutions: "
              << (unreadable ? "some files cannot be read"
                  : problems ? "problems found"
                             : "all sound")
              << "\n";
    // An unreadable file outranks found problems, because the check was then not complete.
    return unreadable ? kExitBad : problems ? kExitProblems : kExitOk;
}

namespace {

// Binary mode keeps line ends as they are, which matters when the text is written back. An empty
// file gives an empty string; only a failed open or read gives nullopt.
std::optional<std::string> readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// Replaces the whole file. The flush makes a late write error part of the result instead of losing
// it in the destructor.
bool writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
}

}  // namespace

int DesignCommand::runShift() {
    const char* me = "hexmachina design shift: ";
    // Asks whether --rows was given, not for its value, since 0 is both the default and a legal
    // distance. Without --fit only one file is allowed because there is a single output.
    if (!shiftFit_ && (shift_->count("--rows") == 0 || shiftFiles_.size() != 1)) {
        std::cerr << me << "give one FILE and --rows, or --fit\n";
        return kExitBad;
    }
    bool unreadable = false, unfit = false;
    for (const auto& f : shiftFiles_) {
        // Text is kept beside the parsed level because the shift edits the text itself. A failed
        // read becomes a failed level, so past the check below the text is known to be there.
        const std::optional<std::string> text = readText(f);
        Expected<LevelDescription> level =
            text ? parseLevelFile(*text, f)
                 : Expected<LevelDescription>(Failure{f + ": cannot read the file"});
        if (!level) {
            std::cerr << me << level.error() << "\n";
            unreadable = true;
            continue;
        }
        std::optional<int> rows =
            shiftFit_ ? smallestFittingShift(level.value()) : std::optional<int>(shiftRows_);
        ShiftBound bound = ShiftBound::Band;
        // Only --fit can get here, since --rows supplies a distance.
        if (!rows) {
            // Taller than the free area: as high as the top bars allow, and still reported.
            rows = highestShiftUnderTopBars(level.value());
            bound = ShiftBound::TopBars;
            unfit = true;
            std::cout << f << ": level " << level.value().level
                      << " is taller than the game band's free area; no shift fits it"
                      << (rows && *rows > 0 ? ", so it goes as high as the top bars allow" : "")
                      << "\n";
            // Without an upward move to make, the file stays as it is, though it still counts
            // towards the problems exit code.
            if (!rows || *rows <= 0) continue;
        }
        // A file that already fits is not rewritten. An explicit --rows 0 does go on and writes
        // its output.
        if (shiftFit_ && *rows == 0) continue;
        Expected<std::string> moved = shiftLevelText(*text, f, *rows, bound);
        if (!moved) {
            std::cout << moved.error() << "\n";
            unfit = true;
            continue;
        }
        // Fitting writes over the input file; otherwise an empty --out means standard output.
        const std::string out = shiftFit_ ? f : shiftOut_;
        if (out.empty()) {
            std::cout << moved.value();
            continue;
        }
        if (!writeText(out, moved.value())) {
            std::cerr << me << "cannot write " << out << "\n";
            // A failed write shares the flag of unreadable files, so it also ends in kExitBad.
            unreadable = true;
            continue;
        }
        if (shiftFit_)
            std::cout << f << ": level " << level.value().level << " moved " << std::abs(*rows)
                      << (std::abs(*rows) == 1 ? " row" : " rows") << (*rows > 0 ? " up" : " down")
                      << "\n";
    }
    // File errors outrank levels that could not be fitted or moved.
    return unreadable ? kExitBad : unfit ? kExitProblems : kExitOk;
}

int DesignCommand::runSheet(const std::string& dataDir) {
    const auto data = findDataDir(dataDir);
    std::vector<LevelDescription> levels;
    bool bad = false;
    for (int n = 1; n <= 121; ++n) {
        const auto path = levelFilePath(data, n);
        // Gaps in the numbering are passed over silently; only a file that exists but does not
        // load counts as bad.
        if (!std::filesystem::exists(path)) continue;
        Expected<LevelDescription> level = loadLevelFile(path);
        if (level) {
            levels.push_back(std::move(level).value());
        } else {
            std::cerr << "hexmachina design sheet: " << level.error() << "\n";
            bad = true;
        }
    }
    if (levels.empty()) {
        std::cerr << "hexmachina design sheet: no level files in " << (data / "levels").string()
                  << "\n";
        return kExitBad;
    }
    std::vector<SheetTile> tiles;
    for (const auto& level : levels) {
        SheetTile t;
        t.caption = std::to_string(level.level) + "  " + level.title;
        t.detail = "budget " + std::to_string(level.LUnits) + ", opens at " +
                   std::to_string(level.unlock) +
                   (level.tutorial.empty() ? "" : ", " + level.tutorial);
        const std::string solution = sheetSolutions_ ? completingSolution(level) : std::string();
        // Painting is put off until the sheet is rendered. The level is held by reference, which
        // works because the vector is complete before this loop and outlives the tiles; the
        // solution is a local of the loop, so it is copied.
        t.paint = [&level, data, solution, markers = sheetMarkers_](Canvas& canvas) {
            GameSession session(data);
            session.openLevel(level, solution);
            session.step();  // the builder's second pass: generators, outlines
            session.step();
            Camera view;
            // Centres the view on the middle of the game band; the half height below adds 0.2,
            // leaving that much spare above and below the band.
            view.position = {6.0f, (kBandBottom + kBandTop) * 0.5f, -10.0f};
            view.halfHeight = (kBandTop - kBandBottom) * 0.5f + 0.2f;
            view.screenWidth = canvas.width();
            view.screenHeight = canvas.height();
            paintScene(session.scene(), view, canvas, palette::kBackground);
            if (markers) paintDesignMarkers(session.scene(), view, canvas);
        };
        tiles.push_back(std::move(t));
    }
    SheetLayout layout;
    layout.columns = sheetColumns_;
    std::string error;
    if (!renderContactSheet(tiles, layout, sheetOut_, &error)) {
        std::cerr << "hexmachina design sheet: " << error << "\n";
        return kExitBad;
    }
    std::cerr << "drew " << tiles.size() << " boards into " << sheetOut_ << "\n";
    // The sheet is still drawn from the levels that loaded, but one broken file makes the command
    // fail.
    return bad ? kExitBad : kExitOk;
}

Subcommand addDesignCommand(CLI::App& app) {
    // Both callbacks share ownership, so the command lives as long as the returned Subcommand, and
    // moving that Subcommand does not move the fields the parser is bound to.
    auto design = std::make_shared<DesignCommand>(app);
    // The design command owns its sub-parsers; the first one it added is "design".
    return {app.get_subcommand("design"),
            [design](const GlobalOptions& global) { return design->run(global.dataDir); },
            [design] { return design->draws(); }};
}

}  // namespace hm
