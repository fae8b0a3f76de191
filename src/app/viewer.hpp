#pragma once

#include <optional>
#include <string>

#include "scene/level_file.hpp"

namespace hm {

struct ViewOptions {
    int width = 540, height = 960;
    bool loop = false;          // start over a little after the run ends
    std::string screenshot;     // save a frame and close
    int screenshotFrame = 120;  // after this many frames
};

// Shows a run of the arrangement on the level's board in the game window. Returns the exit
// code: 0 when the window ran, 2 when no window could be opened.
int watchLevel(const LevelDescription& level, const std::string& solution, const std::string& dataDir,
               const ViewOptions& options);

// Writes a picture of the board, after `seconds` of a run when given.
bool renderLevel(const LevelDescription& level, const std::string& solution, const std::string& dataDir,
                 double seconds, int width, int height, const std::string& out, std::string* error,
                 bool colourBlind = false);

}  // namespace hm
