#include "app/play_command.hpp"

#include <CLI/CLI.hpp>
#include <memory>

#include "app/commands.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"

namespace hm {

int playCommand(const PlayOptions& options, const GlobalOptions& global) {
    // Until the menus exist, the window opens on a level's board and plays its reference
    // solution over and over.
    const LevelDescription level = loadLevel({options.level, "", global.dataDir}).value();
    ViewOptions vo;
    vo.loop = true;
    return watchLevel(level, chooseSolution(level, std::nullopt, "").value(), global.dataDir, vo);
}

Subcommand addPlayCommand(CLI::App& app) {
    auto options = std::make_shared<PlayOptions>();
    app.add_option("--level", options->level, "The level the window opens on")
        ->check(CLI::Range(1, kLevelCount));
    return {&app, [options](const GlobalOptions& global) { return playCommand(*options, global); }};
}

}  // namespace hm
