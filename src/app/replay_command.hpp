#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace CLI {
class App;
}

namespace hm {

// `hexmachina replay SCRIPT [--level N | --level-file F] [--shots DIR] [--json]`: the whole game
// headless on fixed frames, driven by a script of pointer and key input (tools/replay.hpp).
// The player's records are used only when --profile names a folder; otherwise the replay keeps
// them in memory and forgets them.
struct ReplayCommandOptions {
    std::string script;
    std::optional<int> level;
    std::string levelFile;
    std::string shots;
    bool json = false;
    std::string audioOut;          // a WAV file of what the mixer played
    std::string size = "540x960";  // the screen played on and pictured
};

CLI::App* addReplayCommand(CLI::App& app, ReplayCommandOptions& options);

// The exit code: 0 when the script ran to its end, 2 for a bad script (the line is named on
// standard error), a target that is not there, bad options or data. With a profile the replay
// plays on the player's records and, as the game does, syncs them through the cloud the global
// options choose.
int runReplayCommand(const ReplayCommandOptions& options, const GlobalOptions& global);

// Wires replay into the program's parser.
Subcommand addReplaySubcommand(CLI::App& app);

}  // namespace hm
