#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina without a subcommand: the game window.
struct PlayOptions {
    std::optional<int> level;      // --level: open this level instead of the main menu
    std::string screenshot;        // --screenshot FILE: a picture after two seconds, then close
    std::string size = "540x960";  // --size WIDTHxHEIGHT of the window
    bool frameStats = false;       // --frame-stats: timing of the frames, printed at exit
};

// Reads a window size given as WIDTHxHEIGHT, each side 16 to 8192 pixels. False, with what is
// wrong in *error (a sentence for "--size ..."), when it is not one.
bool parseWindowSize(const std::string& text, int& width, int& height, std::string* error);

int playCommand(const PlayOptions& options, const GlobalOptions& global);
// Adds --level to the program itself; the parser it returns is the program's.
Subcommand addPlayCommand(CLI::App& app);

}  // namespace hm
