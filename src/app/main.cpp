#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <limits>

#include "app/cloud_command.hpp"
#include "app/commands.hpp"
#include "app/viewer.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/progress.hpp"
#include "platform/game_config.hpp"
#include "platform/log.hpp"
#include "platform/sqlite_settings_store.hpp"

#include <nlohmann/json.hpp>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitBad = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace hm;
    CLI::App app{"Hexmachina: build a machine of modules that carries cargo across a hexagonal board."};
    app.fallthrough();  // global options may follow the subcommand
    app.set_version_flag("--version", std::string("hexmachina ") + HEXMACHINA_VERSION);
    std::string dataDir, profileDir;
    app.add_option("--data", dataDir, "Folder with the game's data (levels, settings)");
    app.add_option("--profile", profileDir, "Folder for the player's saved progress");
    CloudOptions cloudOptions;
    addCloudOptions(app, cloudOptions);
    const CloudCommand cloud = addCloudCommand(app);

    auto* run = app.add_subcommand("run", "Run a level headless and report how it ends");
    std::optional<int> runLevelNo;
    std::string runLevelFile, runSolutionFile, runSpeed = "play";
    std::optional<std::string> runSolution;
    double runMaxSeconds = 600;
    bool runJson = false;
    run->add_option("LEVEL", runLevelNo, "Level number, 1 to 121")->check(CLI::Range(1, 121));
    run->add_option("--level-file", runLevelFile, "Load the level from this file instead");
    auto* solOpt = run->add_option("--solution", runSolution, "The arrangement as a solution string");
    run->add_option("--solution-file", runSolutionFile, "Read the solution string from a file")->excludes(solOpt);
    run->add_option("--speed", runSpeed, "play or fast")->check(CLI::IsMember({"play", "fast"}));
    run->add_option("--max-seconds", runMaxSeconds, "Game-time limit in seconds")->check(CLI::PositiveNumber);
    run->add_flag("--json", runJson, "Print one JSON object");
    bool runSave = false;
    run->add_flag("--save", runSave, "Store the result in the player's records, as the game does");

    auto* progress = app.add_subcommand("progress", "Show the player's progress per level");
    bool progressJson = false;
    progress->add_flag("--json", progressJson, "Print one JSON object");

    auto* verify = app.add_subcommand("verify", "Run every level's reference solutions");
    std::vector<int> verifyLevels;
    verify->add_option("LEVEL", verifyLevels, "Levels to verify (default: every level file)");

    auto* render = app.add_subcommand("render", "Draw the board into a PNG picture");
    int renderLevelNo = 0;
    std::string renderOut, renderSize = "540x960", renderLevelFile;
    std::optional<std::string> renderSolution;
    double renderSeconds = 0;
    render->add_option("LEVEL", renderLevelNo, "Level number, 1 to 121")->check(CLI::Range(1, 121));
    render->add_option("--level-file", renderLevelFile, "Load the level from this file instead");
    render->add_option("--out", renderOut, "The PNG file to write")->required();
    render->add_option("--solution", renderSolution, "The arrangement to put on the board");
    render->add_option("--seconds", renderSeconds, "Run this many seconds of game time first")->check(CLI::NonNegativeNumber);
    render->add_option("--size", renderSize, "Picture size as WIDTHxHEIGHT");

    auto* watch = app.add_subcommand("watch", "Show a run in the game window");
    int watchLevelNo = 0;
    std::string watchLevelFile, watchShot;
    std::optional<std::string> watchSolution;
    int watchShotFrame = 120;
    watch->add_option("LEVEL", watchLevelNo, "Level number, 1 to 121")->check(CLI::Range(1, 121));
    watch->add_option("--level-file", watchLevelFile, "Load the level from this file instead");
    watch->add_option("--solution", watchSolution, "The arrangement to run");
    watch->add_option("--screenshot", watchShot, "Save one frame as PNG and close the window");
    watch->add_option("--screenshot-frame", watchShotFrame, "Which frame to save")->check(CLI::PositiveNumber);

    int startLevel = 20;
    app.add_option("--level", startLevel, "The level the window opens on")->check(CLI::Range(1, 121));

    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return e.get_exit_code() == 0 ? app.exit(e) : (app.exit(e), kExitBad);
    }

    try {
        if (*cloud.command) return runCloudCommand(cloud, cloudOptions, dataDir, profileDir);
        if (*run) {
            if (!runLevelNo && runLevelFile.empty()) {
                std::cerr << "hexmachina run: give a LEVEL number or --level-file FILE\n";
                return kExitBad;
            }
            const LevelDescription level = loadLevel({runLevelNo, runLevelFile, dataDir});
            const std::string solution = chooseSolution(level, runSolution, runSolutionFile);
            std::unique_ptr<SqliteSettingsStore> store;
            if (runSave) store = openProfileStore(profileDir);
            GameSession session(findDataDir(dataDir), store.get());
            std::unique_ptr<CloudConnection> sync;
            if (store)
                sync = std::make_unique<CloudConnection>(cloudOptions, loadGameConfig(findDataDir(dataDir) / "settings.json").cloudBackend,
                                                         *store, store->file().parent_path(), session);
            if (store) session.step();  // the data manager's first frame sets up the records
            const RunOutcome o = runLevel(session, level, solution,
                                          runSpeed == "fast" ? RunSpeed::Fast : RunSpeed::Play, runMaxSeconds);
            // As the results panel hands over the score, and as leaving the level stores 99.
            if (store) session.dataManager().SaveLevel(o.result == "complete" && o.score ? *o.score : 99);
            if (sync && !sync->settle()) std::cerr << "hexmachina run: the cloud store did not answer in time\n";
            std::cout << (runJson ? outcomeJson(o) : outcomeLine(o)) << "\n";
            return o.result == "complete" ? kExitOk : kExitIncomplete;
        }
        if (*render) {
            if (!renderLevelNo && renderLevelFile.empty()) {
                std::cerr << "hexmachina render: give a LEVEL number or --level-file FILE\n";
                return kExitBad;
            }
            int w = 0, h = 0;
            if (std::sscanf(renderSize.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
                std::cerr << "hexmachina render: --size must look like 540x960\n";
                return kExitBad;
            }
            const LevelDescription level =
                loadLevel({renderLevelNo ? std::optional<int>(renderLevelNo) : std::nullopt, renderLevelFile, dataDir});
            std::string error;
            if (!renderLevel(level, chooseSolution(level, renderSolution, ""), dataDir, renderSeconds, w, h, renderOut, &error)) {
                std::cerr << "hexmachina render: " << error << "\n";
                return kExitBad;
            }
            return kExitOk;
        }
        if (*watch) {
            if (!watchLevelNo && watchLevelFile.empty()) {
                std::cerr << "hexmachina watch: give a LEVEL number or --level-file FILE\n";
                return kExitBad;
            }
            const LevelDescription level =
                loadLevel({watchLevelNo ? std::optional<int>(watchLevelNo) : std::nullopt, watchLevelFile, dataDir});
            ViewOptions vo;
            vo.screenshot = watchShot;
            vo.screenshotFrame = watchShotFrame;
            return watchLevel(level, chooseSolution(level, watchSolution, ""), dataDir, vo);
        }
        if (*progress) {
            auto store = openProfileStore(profileDir);
            const auto data = findDataDir(dataDir);
            const IntegrityKey key = loadGameConfig(data / "settings.json").integrityKey();
            // A level without a file can only be shown solved, never opened by the unlock rule.
            std::vector<int> unlock(121, std::numeric_limits<int>::max());
            for (int n = 1; n <= 121; ++n)
                if (std::filesystem::exists(levelFilePath(data, n))) unlock[n - 1] = loadLevel({n, "", dataDir}).unlock;
            const Progress p = evaluateProgress(*store, key, unlock);
            std::cout << progressReport(p, *store, progressJson);
            return kExitOk;
        }
        if (*verify) {
            std::vector<LevelDescription> levels;
            if (verifyLevels.empty()) {
                for (int n = 1; n <= 121; ++n)
                    if (std::filesystem::exists(levelFilePath(findDataDir(dataDir), n)))
                        levels.push_back(loadLevel({n, "", dataDir}));
            } else {
                for (int n : verifyLevels) levels.push_back(loadLevel({n, "", dataDir}));
            }
            bool allOk = true;
            std::printf("%-6s %-28s %-9s %-9s %-6s %s\n", "level", "solution", "expected", "result", "score", "");
            for (const auto& level : levels) {
                for (const auto& row : verifyLevel(level, dataDir)) {
                    allOk = allOk && row.ok;
                    const std::string score = row.outcome.score ? std::to_string(*row.outcome.score) : "-";
                    std::printf("%-6d %-28.28s %-9s %-9s %-6s %s\n", row.level, row.name.c_str(),
                                row.expected.c_str(), row.outcome.result.c_str(), score.c_str(),
                                row.ok ? "ok" : "FAILED");
                }
            }
            return allOk ? kExitOk : kExitIncomplete;
        }
    } catch (const LevelFileError& e) {
        std::cerr << "hexmachina: " << e.what() << "\n";
        return kExitBad;
    } catch (const std::exception& e) {
        std::cerr << "hexmachina: " << e.what() << "\n";
        return kExitBad;
    }
    // Until the menus exist, the window opens on a level's board and plays its reference
    // solution over and over.
    try {
        const LevelDescription level = loadLevel({startLevel, "", dataDir});
        ViewOptions vo;
        vo.loop = true;
        return watchLevel(level, chooseSolution(level, std::nullopt, ""), dataDir, vo);
    } catch (const std::exception& e) {
        std::cerr << "hexmachina: " << e.what() << "\n";
        return kExitBad;
    }
}
