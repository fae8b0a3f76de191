#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "scene/level_file.hpp"

namespace hm {

class GameSession;
class SettingsStore;

// Attaches to the game's session, before its first frame, what the game uses beyond its records
// (the cloud and the game services); releasing the handle it returns detaches them again, before
// the session goes.
using SessionAttach = std::function<std::shared_ptr<void>(GameSession&)>;

struct ViewOptions {
    int width = 540, height = 960;
    bool loop = false;          // start over a little after the run ends
    std::string screenshot;     // save a frame and close
    int screenshotFrame = 120;  // after this many frames
    std::string audioOut;       // a WAV file of what the mixer played
    bool frameStats = false;    // print p50/p99 of the frame's parts at exit
    int uiScale = 0;            // watch: this UI scale in percent (0: the default)
};

// Shows a run of the arrangement on the level's board in the game window. Returns the exit
// code: 0 when the window ran, 2 when no window could be opened.
int watchLevel(const LevelDescription& level, const std::string& solution,
               const std::string& dataDir, const ViewOptions& options);

// The game in its window on the player's records: the main menu, or the level given (for
// development). Returns the exit code as watchLevel does.
int playGame(const std::string& dataDir, SettingsStore* store, std::optional<int> level,
             const ViewOptions& options, const SessionAttach& attach = {});

// Writes a picture of the board, after `seconds` of a run when given.
bool renderLevel(const LevelDescription& level, const std::string& solution,
                 const std::string& dataDir, double seconds, int width, int height,
                 const std::string& out, std::string* error, bool colourBlind = false);

}  // namespace hm
