#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina solve LEVEL|--level-file F|--all: the fewest modules for a level, or a table over
// every level.
struct SolveCommandOptions {
    std::optional<int> level;
    std::string levelFile;
    int maxModules = 3;
    double seconds = 60;
    int jobs = 0;
    bool json = false;
    bool all = false;
    double candidateSeconds = 60;
    int maxCombiners = 1;
    bool noReuse = false;
};

// Exit 0 when a solution was found (for --all: unless the data is bad), 1 when none was, 2 for
// bad usage or data.
int solveCommand(const SolveCommandOptions& options, const GlobalOptions& global);
Subcommand addSolveCommand(CLI::App& app);

}  // namespace hm
