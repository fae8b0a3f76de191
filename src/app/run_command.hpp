#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina run LEVEL: one run, stepped on fixed frames to its end or the game-time limit.
struct RunOptions {
    std::optional<int> level;
    std::string levelFile;
    std::optional<std::string> solution;
    std::string solutionFile;
    std::string speed = "play";  // or "fast"
    double maxSeconds = 600;
    bool json = false;
    bool save = false;  // store the result in the player's records
};

int runCommand(const RunOptions& options, const GlobalOptions& global);
Subcommand addRunCommand(CLI::App& app);

}  // namespace hm
