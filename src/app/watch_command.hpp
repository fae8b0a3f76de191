#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina watch LEVEL: the same run as `run`, shown in the game window.
struct WatchOptions {
    int level = 0;  // 0: none given
    std::string levelFile;
    std::optional<std::string> solution;
    std::string solutionFile;
    std::string screenshot;  // save one frame as PNG and close
    int screenshotFrame = 120;
    std::string audioOut;  // a WAV file of what the mixer played
    bool frameStats = false;
    std::string size = "540x960";  // the window as WIDTHxHEIGHT
    int uiScale = 0;               // 0: the default
};

int watchCommand(const WatchOptions& options, const GlobalOptions& global);
Subcommand addWatchCommand(CLI::App& app);

}  // namespace hm
