/*
 * Implements the solve subcommand: it checks the command line, runs the solver and prints what it
 * found. addSolveCommand binds the options to the parser, and solveCommand turns them into solver
 * options and either solves a single level or walks the level files of the data folder. Both paths
 * share resultJson for JSON; for plain text, a single level goes through resultText while the
 * table prints its own rows.
 */
#include "app/solve_command.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/commands.hpp"
#include "persistence/solution_string.hpp"
#include "tools/solver.hpp"

namespace hm {
namespace {

// A finite number within bounds; CLI11's own range check lets NaN through.
CLI::Validator finiteIn(double lo, double hi) {
    // CLI11 takes an empty string from a validator as success and any other as the error message
    // to show.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            double v = 0;
            try {
                std::size_t used = 0;
                v = std::stod(text, &used);
                // stod stops at the first character it cannot use, so "12abc" reads as 12 with
                // used at 2 of 5 characters. Comparing the lengths rejects such trailing text.
                if (used != text.size()) return "not a number: " + text;
            } catch (const std::exception&) {
                return "not a number: " + text;
            }
            // NaN compares false with both bounds, so the range tests alone would let it pass;
            // isfinite catches it.
            if (!std::isfinite(v) || v < lo || v > hi)
                return "must be a number from " + formatStoredFloat(static_cast<float>(lo)) +
                       " to " + formatStoredFloat(static_cast<float>(hi));
            return {};
        },
        "", "FINITE");
}

// Combiners do not count as modules: an arrangement of three entries, one of them a combiner,
// gives 2.
int moduleCount(const std::string& text) {
    int n = 0;
    for (const auto& e : parseSolutionString(text).entries) n += e.isCombiner() ? 0 : 1;
    return n;
}

// Takes the smallest module count among the stored solutions expected to complete, and stays empty
// when there are none. Counts of 4, 3 and 5 give 3.
std::optional<int> referenceModules(const LevelDescription& level) {
    std::optional<int> best;
    for (const auto& s : level.solutions)
        if (s.expect == "complete") {
            const int n = moduleCount(s.text);
            if (!best || n < *best) best = n;
        }
    return best;
}

solver::SolveOptions optionsOf(const SolveCommandOptions& cmd, const std::string& dataDir) {
    solver::SolveOptions o;
    o.maxModules = cmd.maxModules;
    o.seconds = cmd.seconds;
    o.jobs = cmd.jobs;
    o.candidateSeconds = cmd.candidateSeconds;
    o.maxCombiners = cmd.maxCombiners;
    // The flag on the command line switches reuse off, while the solver's option switches it on,
    // hence the negation.
    o.reuseBoard = !cmd.noReuse;
    o.dataDir = findDataDir(dataDir);
    return o;
}

// The four fields that describe a solution become null when none was found, rather than being left
// out, so each object has the same keys.
nlohmann::json resultJson(int level, const solver::SolveResult& r) {
    nlohmann::json j;
    j["level"] = level;
    j["solution"] = r.found ? nlohmann::json(r.solution) : nlohmann::json(nullptr);
    j["modules"] = r.found ? nlohmann::json(r.modules) : nlohmann::json(nullptr);
    j["score"] = r.found ? nlohmann::json(r.score) : nlohmann::json(nullptr);
    j["frames"] = r.found ? nlohmann::json(r.frames) : nlohmann::json(nullptr);
    j["candidates"] = r.candidates;
    j["pruned"] = r.pruned;
    j["undecided"] = r.undecided;
    j["exhaustive"] = r.exhaustive;
    j["exhaustiveUpTo"] = r.exhaustiveUpTo;
    // Rounds to hundredths: 1.2345 becomes 123.45, then 123, then 1.23.
    j["seconds"] = std::round(r.seconds * 100.0) / 100.0;
    return j;
}

// Builds one summary line, and puts the solution string on a line of its own below it when there
// is one, so that it can be copied whole.
std::string resultText(int level, const solver::SolveResult& r, int maxModules) {
    std::string s = "level " + std::to_string(level) + ": ";
    if (r.found)
        s += std::to_string(r.modules) + " modules, score " + std::to_string(r.score) + ", " +
             std::to_string(r.frames) + " frames";
    else
        s += "no solution with up to " + std::to_string(maxModules) + " modules";
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.2f", r.seconds);
    // The total is the candidates that were run plus those ruled out without a run: 40 run and 60
    // pruned read as 100 searched.
    s += "; searched " + std::to_string(r.candidates + r.pruned) + " arrangements (" +
         std::to_string(r.candidates) + " run, " + std::to_string(r.pruned) + " ruled out) in " +
         secs + " s; ";
    // An exhaustive search means two things: with a solution in hand, no smaller one exists;
    // without one, nothing up to the module limit works.
    if (r.exhaustive)
        s += r.found ? "the fewest possible" : "exhaustive";
    else
        s += "not exhaustive";
    if (r.exhaustiveUpTo >= 1)
        s += " (every arrangement of up to " + std::to_string(r.exhaustiveUpTo) +
             " modules decided)";
    if (r.undecided) s += "; " + std::to_string(r.undecided) + " runs reached the time limit";
    s += "\n";
    if (r.found) s += r.solution + "\n";
    return s;
}

}  // namespace

Subcommand addSolveCommand(CLI::App& app) {
    // CLI11 writes into these fields during parsing, after this function has returned. The shared
    // pointer captured by the run callback keeps them alive until then, and the reference cmd is
    // used only for binding.
    auto options = std::make_shared<SolveCommandOptions>();
    SolveCommandOptions& cmd = *options;
    auto* s = app.add_subcommand("solve", "Search for an arrangement with the fewest modules");
    s->add_option("LEVEL", cmd.level, "Level number, 1 to 121")->check(CLI::Range(1, 121));
    s->add_option("--level-file", cmd.levelFile, "Load the level from this file instead");
    s->add_flag("--all", cmd.all, "Search every level of the data folder and print a table");
    s->add_option("--max-modules", cmd.maxModules, "Largest number of modules to try")
        ->check(CLI::Range(1, 12));
    s->add_option("--seconds", cmd.seconds, "Wall-clock budget (per level with --all)")
        ->check(finiteIn(0.01, 86400));
    s->add_option("--jobs", cmd.jobs, "Threads (0: every core)")->check(CLI::Range(0, 256));
    s->add_option("--candidate-seconds", cmd.candidateSeconds, "Game-time limit per candidate run")
        ->check(finiteIn(1, 3600));
    s->add_option("--max-combiners", cmd.maxCombiners, "Combiners tried with each arrangement")
        ->check(CLI::Range(0, 1));
    s->add_flag("--no-reuse", cmd.noReuse, "Build the board afresh for every candidate");
    s->add_flag("--json", cmd.json, "Print JSON");
    return {s, [options](const GlobalOptions& global) { return solveCommand(*options, global); },
            nullptr};
}

int solveCommand(const SolveCommandOptions& cmd, const GlobalOptions& global) {
    const std::string& dataDir = global.dataDir;
    // Exactly one source of levels must be given. LEVEL together with --all counts as 2 and is
    // refused just like giving none, which counts as 0.
    const int given = (cmd.level ? 1 : 0) + (cmd.levelFile.empty() ? 0 : 1) + (cmd.all ? 1 : 0);
    if (given != 1) {
        std::cerr << "hexmachina solve: give one of LEVEL, --level-file FILE or --all\n";
        return kExitBad;
    }
    const solver::SolveOptions opt = optionsOf(cmd, dataDir);
    if (!cmd.all) {
        const LevelDescription level = loadLevel({cmd.level, cmd.levelFile, dataDir}).value();
        const solver::SolveResult r = solver::solve(level, opt);
        if (cmd.json)
            std::cout << resultJson(level.level, r).dump() << "\n";
        else
            std::cout << resultText(level.level, r, cmd.maxModules);
        // A search that finds nothing is reported through the exit code as well as the text, so
        // scripts can tell the two apart.
        return r.found ? kExitOk : kExitIncomplete;
    }
    // The heading is for the text table only; with --json the output stays one object per line.
    // Its column widths must match those of the row format below.
    if (!cmd.json)
        std::printf("%-6s %-10s %-4s %-6s %-10s %-11s %s\n", "level", "reference", "par", "found",
                    "searched", "exhaustive", "seconds");
    for (int n = 1; n <= 121; ++n) {
        // Gaps in the numbering are skipped, so a data folder holding only some of the levels
        // still gives a table.
        if (!std::filesystem::exists(levelFilePath(opt.dataDir, n))) continue;
        const LevelDescription level = loadLevel({n, "", dataDir}).value();
        // The same options are passed for every level, so the time budget starts afresh each time:
        // 60 seconds over 10 levels may take about 10 minutes.
        const solver::SolveResult r = solver::solve(level, opt);
        const auto ref = referenceModules(level);
        if (cmd.json) {
            nlohmann::json j = resultJson(n, r);
            j["reference"] = ref ? nlohmann::json(*ref) : nlohmann::json(nullptr);
            j["par"] = level.par ? nlohmann::json(level.par->modules) : nlohmann::json(nullptr);
            // One line per level as it is done, so that a long table can be followed.
            std::cout << j.dump() << std::endl;
        } else {
            // The temporary strings behind the c_str() pointers live until the end of this full
            // expression, so they are still valid while printf reads them. A dash stands for a
            // value that does not exist.
            std::printf("%-6d %-10s %-4s %-6s %-10lld %-11s %.2f\n", n,
                        ref ? std::to_string(*ref).c_str() : "-",
                        level.par ? std::to_string(level.par->modules).c_str() : "-",
                        r.found ? std::to_string(r.modules).c_str() : "-", r.candidates + r.pruned,
                        r.exhaustive ? "yes" : "no", r.seconds);
            // Output to a pipe or a file is normally buffered in blocks; flushing shows each row
            // as soon as its level is done.
            std::fflush(stdout);
        }
    }
    // The table counts as a success even when some levels were left without a solution.
    return kExitOk;
}

}  // namespace hm
