#include "app/run_command.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/cloud_command.hpp"
#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/read_limited.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scene/game_session.hpp"

namespace hm {

int runCommand(const RunOptions& options, const GlobalOptions& global) {
    if (!options.level && options.levelFile.empty()) {
        std::cerr << "hexmachina run: give a LEVEL number or --level-file FILE\n";
        return kExitBad;
    }
    const LevelDescription level =
        loadLevel({options.level, options.levelFile, global.dataDir}).value();
    const std::string solution =
        chooseSolution(level, options.solution, options.solutionFile).value();
    if (options.save && !options.levelFile.empty()) {
        if (const std::string foreign =
                foreignLevelProblem(options.levelFile, level, global.dataDir);
            !foreign.empty()) {
            std::cerr << "hexmachina run: --save stores results only for the game's own levels; "
                      << foreign << "\n";
            return kExitBad;
        }
    }
    std::unique_ptr<SqliteSettingsStore> store;
    if (options.save) store = SqliteSettingsStore::openProfile(global.profileDir).value();
    auto owned = std::make_unique<GameSession>(findDataDir(global.dataDir), store.get());
    GameSession& session = *owned;
    session.setFastForward(true);  // headless: idle frames are stepped in one go, same result
    std::unique_ptr<CloudConnection> sync;
    if (store) sync = std::make_unique<CloudConnection>(global, *store, session);
    if (store) session.step();  // the data manager's first frame sets up the records
    const RunOutcome o =
        runLevel(session, level, solution,
                 options.speed == "fast" ? RunSpeed::Fast : RunSpeed::Play, options.maxSeconds);
    // As the results panel hands over the score, and as leaving the level stores 99.
    if (store) session.dataManager().SaveLevel(o.result == "complete" && o.score ? *o.score : 99);
    if (sync && !sync->settle())
        std::cerr << "hexmachina run: the cloud store did not answer in time\n";
    std::cout << (options.json ? outcomeJson(o) : outcomeLine(o)) << "\n";
    // The process ends with this command. Without a store nothing is left to write, and taking
    // the scene apart object by object cost more than a tenth of a short run; the session
    // stays reachable from here, so leak checkers do not count it.
    if (!store) {
        static GameSession* const kept = owned.release();
        (void)kept;
    }
    return o.result == "complete" ? kExitOk : kExitIncomplete;
}

Subcommand addRunCommand(CLI::App& app) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* run = app.add_subcommand("run", "Run a level headless and report how it ends");
    run->add_option("LEVEL", options->level, levelNumberHelp())
        ->check(wholeNumberBetween(1, kLevelCount));
    run->add_option("--level-file", options->levelFile, "Load the level from this file instead")
        ->check(nonEmptyText());
    auto* solution =
        run->add_option("--solution", options->solution, "The arrangement as a solution string");
    run->add_option("--solution-file", options->solutionFile,
                    "Read the solution string from a file")
        ->check(nonEmptyText())
        ->excludes(solution);
    run->add_option("--speed", options->speed, "play or fast")
        ->check(CLI::IsMember({"play", "fast"}));
    run->add_option("--max-seconds", options->maxSeconds,
                    "Game-time limit in seconds, at most " +
                        std::to_string(static_cast<int>(kMaxGameSeconds)))
        ->check(numberBetween(0, kMaxGameSeconds, false));
    run->add_flag("--json", options->json, "Print one JSON object");
    run->add_flag("--save", options->save,
                  "Store the result in the player's records, as the game does");
    return {run, [options](const GlobalOptions& global) { return runCommand(*options, global); },
            nullptr};
}

}  // namespace hm
