#pragma once

#include "app/subcommand.hpp"

namespace hm {

// hexmachina without a subcommand: the game window.
struct PlayOptions {
    int level = 20;  // --level, the level the window opens on
};

int playCommand(const PlayOptions& options, const GlobalOptions& global);
// Adds --level to the program itself; the parser it returns is the program's.
Subcommand addPlayCommand(CLI::App& app);

}  // namespace hm
