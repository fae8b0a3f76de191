#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace hm {

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitIncomplete = 1;  // the run did not complete
inline constexpr int kExitBad = 2;         // bad usage or bad data, with a one-line reason

// The options that come before or after any subcommand.
struct GlobalOptions {
    std::string dataDir;     // --data
    std::string profileDir;  // --profile
    std::string cloud;       // --cloud: sqlite:PATH, redis://HOST:PORT or off; "" = the default
    std::string player;      // --player
};

// One subcommand as main() wires it: the CLI11 parser it added its options to, and what runs
// it once the command line is parsed. Each subcommand lives in its own file with an
// add...Command(CLI::App&) that returns this.
struct Subcommand {
    CLI::App* parser = nullptr;
    std::function<int(const GlobalOptions&)> run;
    // Whether the parsed command draws or opens a window: main() then hands the whole command
    // line to the window program (window_part.hpp) before anything runs. Null: it never does.
    std::function<bool()> draws;
};

// "Level number, 1 to N", for every LEVEL argument.
std::string levelNumberHelp();

}  // namespace hm
