#include "app/render_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"

namespace hm {

int renderCommand(const RenderOptions& options, const GlobalOptions& global) {
    if (!options.level && options.levelFile.empty()) {
        std::cerr << "hexmachina render: give a LEVEL number or --level-file FILE\n";
        return kExitBad;
    }
    int w = 0, h = 0;
    if (std::sscanf(options.size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 ||
        h > 8192) {
        std::cerr << "hexmachina render: --size must look like 540x960\n";
        return kExitBad;
    }
    const LevelDescription level =
        loadLevel({options.level ? std::optional<int>(options.level) : std::nullopt,
                   options.levelFile, global.dataDir})
            .value();
    std::string error;
    if (!renderLevel(level, chooseSolution(level, options.solution, "").value(), global.dataDir,
                     options.seconds, w, h, options.out, &error)) {
        std::cerr << "hexmachina render: " << error << "\n";
        return kExitBad;
    }
    return kExitOk;
}

Subcommand addRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render = app.add_subcommand("render", "Draw the board into a PNG picture");
    render->add_option("LEVEL", options->level, levelNumberHelp())
        ->check(CLI::Range(1, kLevelCount));
    render->add_option("--level-file", options->levelFile, "Load the level from this file instead");
    render->add_option("--out", options->out, "The PNG file to write")->required();
    render->add_option("--solution", options->solution, "The arrangement to put on the board");
    render->add_option("--seconds", options->seconds, "Run this many seconds of game time first")
        ->check(CLI::NonNegativeNumber);
    render->add_option("--size", options->size, "Picture size as WIDTHxHEIGHT");
    return {render,
            [options](const GlobalOptions& global) { return renderCommand(*options, global); }};
}

}  // namespace hm
