/*
 * Registers the watch subcommand and carries it out. addWatchCommand() binds the command-line
 * options to one shared WatchOptions and returns the callbacks; the fields are filled later, when
 * the line is parsed. watchCommand() then turns them into a level, a solution and a ViewOptions
 * and passes these to watchLevel(), whose result becomes the exit code. A missing level or a
 * malformed size ends the command with a message and kExitBad before watchLevel() is reached.
 */
#include "app/watch_command.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "app/play_command.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"
#include "presentation/look.hpp"

namespace hm {

int watchCommand(const WatchOptions& options, const GlobalOptions& global) {
    // Level 0 means none given: the LEVEL option accepts only 1 to kLevelCount, so a typed number
    // never looks like a missing one.
    if (!options.level && options.levelFile.empty()) {
        std::cerr << "hexmachina watch: give a LEVEL number or --level-file FILE\n";
        return kExitBad;
    }
    const LevelDescription level =
        loadLevel({options.level ? std::optional<int>(options.level) : std::nullopt,
                   options.levelFile, global.dataDir})
            .value();
    ViewOptions vo;
    // Without --size the default text 540x960 goes through the same parser, which fills width and
    // height directly.
    if (std::string error; !parseWindowSize(options.size, vo.width, vo.height, &error)) {
        std::cerr << "hexmachina watch: --size " << error << "\n";
        return kExitBad;
    }
    vo.uiScale = options.uiScale;
    vo.screenshot = options.screenshot;
    vo.screenshotFrame = options.screenshotFrame;
    vo.audioOut = options.audioOut;
    vo.frameStats = options.frameStats;
    // The solution is chosen for the loaded level, so the level has to be loaded first.
    return watchLevel(level, chooseSolution(level, options.solution, options.solutionFile).value(),
                      global.dataDir, vo);
}

Subcommand addWatchCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and writes them while parsing, after this function
    // has returned. The returned callback holds a copy of the pointer, which keeps them alive
    // until then.
    auto options = std::make_shared<WatchOptions>();
    CLI::App* watch = app.add_subcommand("watch", "Show a run in the game window");
    watch->add_option("LEVEL", options->level, levelNumberHelp())
        ->check(wholeNumberBetween(1, kLevelCount));
    watch->add_option("--level-file", options->levelFile, "Load the level from this file instead")
        ->check(nonEmptyText());
    auto* solution = watch->add_option("--solution", options->solution, "The arrangement to run");
    // excludes() makes CLI11 refuse a line that gives both --solution and --solution-file, so
    // chooseSolution() never has to weigh two typed sources.
    watch
        ->add_option("--solution-file", options->solutionFile,
                     "Read the solution string from a file")
        ->check(nonEmptyText())
        ->excludes(solution);
    watch
        ->add_option("--screenshot", options->screenshot,
                     "Save one frame as PNG and close the window")
        ->check(nonEmptyText());
    watch
        ->add_option("--screenshot-frame", options->screenshotFrame,
                     "Which frame to save, at most " + std::to_string(kMaxScreenshotFrame))
        ->check(wholeNumberBetween(1, kMaxScreenshotFrame));
    watch
        ->add_option("--audio-out", options->audioOut,
                     "Write what the mixer played to this WAV file")
        ->check(nonEmptyText());
    watch->add_option("--size", options->size, "Window size as WIDTHxHEIGHT");
    watch
        ->add_option("--ui-scale", options->uiScale,
                     "The UI scale in percent, " + std::to_string(kUiScaleMin) + " to " +
                         std::to_string(kUiScaleMax) + " in steps of " +
                         std::to_string(kUiScaleStep))
        ->check(wholeNumberBetween(kUiScaleMin, kUiScaleMax));
    watch->add_flag("--frame-stats", options->frameStats,
                    "At exit, print p50 and p99 of each frame's events, step, paint and CPU time");
    // The last callback answers true whatever the options are, because every watch run draws.
    return {watch,
            [options](const GlobalOptions& global) { return watchCommand(*options, global); },
            [] { return true; }};
}

}  // namespace hm
