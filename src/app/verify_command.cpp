/*
 * Runs the stored reference solutions of the chosen levels and prints the report. verifyCommand
 * gathers the level descriptions first, from the numbers given or from every level file present,
 * then passes them all to verifyReferenceSolutions in one call, and addVerifyCommand connects it
 * to the parser.
 */
#include "app/verify_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "persistence/level_record.hpp"
#include "tools/reference_runs.hpp"

namespace hm {

int verifyCommand(const VerifyOptions& options, const GlobalOptions& global) {
    std::vector<LevelDescription> levels;
    if (options.levels.empty()) {
        for (int n = 1; n <= kLevelCount; ++n)
            if (std::filesystem::exists(levelFilePath(findDataDir(global.dataDir), n)))
                levels.push_back(loadLevel({n, "", global.dataDir}).value());
        // Nothing to verify is a wrong folder, not a success.
        if (levels.empty()) {
            std::cerr << "hexmachina verify: no level files in "
                      << (findDataDir(global.dataDir) / "levels").string() << "\n";
            return kExitBad;
        }
    } else {
        // Levels named by the user are loaded without the existence test used above, so a missing
        // one is not silently skipped.
        for (int n : options.levels) levels.push_back(loadLevel({n, "", global.dataDir}).value());
    }
    const VerifyReport report =
        verifyReferenceSolutions(levels, findDataDir(global.dataDir), options.threads);
    std::cout << report.text;
    // The number of failures affects only the exit code; the report is printed either way.
    return report.failures ? kExitIncomplete : kExitOk;
}

Subcommand addVerifyCommand(CLI::App& app) {
    // Shared with the callback because parsing fills these options after this function has
    // returned.
    auto options = std::make_shared<VerifyOptions>();
    CLI::App* verify = app.add_subcommand("verify", "Run every level's reference solutions");
    verify->add_option("LEVEL", options->levels, "Levels to verify (default: every level file)")
        ->check(wholeNumberBetween(1, kLevelCount));
    verify->add_option("--threads", options->threads, "Runs at once (default: one per core)")
        ->check(CLI::Range(0, 256));
    return {verify,
            [options](const GlobalOptions& global) { return verifyCommand(*options, global); },
            nullptr};
}

}  // namespace hm
