/*
 * Opens the game window on the player's stored records, and binds the options that belong to the
 * program itself. The profile is opened first and the size is read next, so a failure of either
 * ends with exit code 2 before any window exists. The store is a local that lives until playGame
 * returns, because the session and the cloud connection work on it by reference.
 */
#include "app/play_command.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/cloud_command.hpp"
#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {
namespace {

constexpr std::chrono::seconds kCloseWait{1};

}  // namespace

// Both sides go into locals first, so width and height keep their old values when the text is
// refused. The error pointer is written through without a null test and must point to a string.
bool parseWindowSize(const std::string& text, int& width, int& height, std::string* error) {
    char tail = 0;
    int w = 0, h = 0;
    // The extra %c catches trailing text: "540x960" converts two items and passes, "540x960px"
    // converts three and "540" one, and both are refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2) {
        *error = "must look like 540x960, not " + quotedShort(text);
        return false;
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192) {
        *error = quotedShort(text) + ": each side must be from 16 to 8192 pixels";
        return false;
    }
    width = w;
    height = h;
    return true;
}

int playCommand(const PlayOptions& options, const GlobalOptions& global) {
    auto store = SqliteSettingsStore::openProfile(global.profileDir);
    if (!store) {
        std::cerr << "hexmachina: cannot open the player's records: " << store.error() << "\n";
        return 2;
    }
    ViewOptions vo;
    vo.screenshot = options.screenshot;
    vo.frameStats = options.frameStats;
    if (std::string error; !parseWindowSize(options.size, vo.width, vo.height, &error)) {
        std::cerr << "hexmachina: --size " << error << "\n";
        return 2;
    }
    SqliteSettingsStore& settings = *store->get();
    // The cloud as every other command attaches it: --cloud, --player, and by default the
    // embedded store beside the player's settings, shared by every game instance of the player.
    // On closing, the last records saved get a moment to reach the cloud; what does not make it
    // goes with the next upload.
    const SessionAttach attachCloud = [&global, &settings](GameSession& session) {
        // The caller gets an untyped handle, and the wait is tied to its release through the
        // deleter. The wait must come before the delete, since it runs on the connection's own
        // cloud, which may be null.
        return std::shared_ptr<void>(new CloudConnection(global, settings, session),
                                     [](CloudConnection* c) {
                                         if (c->cloud()) c->cloud()->waitIdle(kCloseWait);
                                         delete c;
                                     });
    };
    return playGame(global.dataDir, &settings, options.level, vo, attachCloud);
}

Subcommand addPlayCommand(CLI::App& app) {
    // CLI11 fills these fields during parsing, after this function has returned; the copy held by
    // the returned lambda keeps them alive until then.
    auto options = std::make_shared<PlayOptions>();
    app.add_option("--level", options->level, "Open this level directly instead of the main menu")
        ->check(wholeNumberBetween(1, kLevelCount));
    app.add_option("--size", options->size, "Window size as WIDTHxHEIGHT");
    app.add_option("--screenshot", options->screenshot,
                   "Save a picture of the window after two seconds and close")
        ->check(nonEmptyText());
    app.add_flag("--frame-stats", options->frameStats,
                 "At exit, print p50 and p99 of each frame's events, step, paint and CPU time");
    return {&app, [options](const GlobalOptions& global) { return playCommand(*options, global); },
            [] { return true; }};
}

}  // namespace hm
