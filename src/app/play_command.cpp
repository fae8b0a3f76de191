#include "app/play_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {

int playCommand(const PlayOptions& options, const GlobalOptions& global) {
    auto store = SqliteSettingsStore::openProfile(global.profileDir);
    if (!store) {
        std::cerr << "hexmachina: cannot open the player's records: " << store.error() << "\n";
        return 2;
    }
    ViewOptions vo;
    vo.screenshot = options.screenshot;
    vo.frameStats = options.frameStats;
    char tail = 0;
    if (std::sscanf(options.size.c_str(), "%dx%d%c", &vo.width, &vo.height, &tail) != 2) {
        std::cerr << "hexmachina: --size must look like 540x960, not " << quotedShort(options.size)
                  << "\n";
        return 2;
    }
    if (vo.width < 16 || vo.height < 16 || vo.width > 8192 || vo.height > 8192) {
        std::cerr << "hexmachina: --size " << quotedShort(options.size)
                  << ": each side must be from 16 to 8192 pixels\n";
        return 2;
    }
    return playGame(global.dataDir, store->get(), options.level, vo);
}

Subcommand addPlayCommand(CLI::App& app) {
    auto options = std::make_shared<PlayOptions>();
    app.add_option("--level", options->level, "Open this level directly instead of the main menu")
        ->check(wholeNumberBetween(1, kLevelCount));
    app.add_option("--size", options->size, "Window size as WIDTHxHEIGHT");
    app.add_option("--screenshot", options->screenshot,
                   "Save a picture of the window after two seconds and close")
        ->check(nonEmptyText());
    app.add_flag("--frame-stats", options->frameStats,
                 "At exit, print p50 and p99 of each frame's events, step, paint and CPU time");
    return {&app, [options](const GlobalOptions& global) { return playCommand(*options, global); }};
}

}  // namespace hm
