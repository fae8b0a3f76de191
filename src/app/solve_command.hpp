#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace hm {

// `hexmachina solve`: the fewest modules for a level, or a table over every level.
struct SolveCommand {
    CLI::App* command = nullptr;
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

// Adds the subcommand and its options to the program's command line.
SolveCommand& addSolveCommand(CLI::App& app, SolveCommand& cmd);

// Runs it: exit 0 when a solution was found (for --all: always, unless the data is bad),
// 1 when none was, 2 for bad usage or data.
int runSolveCommand(const SolveCommand& cmd, const std::string& dataDir);

}  // namespace hm
