#pragma once

#include <filesystem>
#include <string>

#include "platform/run_gif_seam.hpp"
#include "scene/level_file.hpp"

namespace hm {

struct GifOptions {
    int width = 540, height = 960;
    int fps = 15;              // pictures per second of game time, 1 to 60
    double maxSeconds = 120;   // of game time, when the run neither completes nor fails
    double holdSeconds = 1.0;  // the end of the run stays on screen this long
    bool colourBlind = false;  // draw the pieces in the colour-blind safe look
};

struct GifStats {
    int frames = 0;  // pictures in the file, the hold included
    int holdFrames = 0;
    int frameStep = 0;        // game frames per picture
    long long runFrames = 0;  // game frames from the start to the end of the run
    std::string result;       // "complete", "error" or "timeout"
};

// The frames between pictures: 60 / fps, rounded, at least 1.
int gifFrameStep(int fps);

// Records a run of the arrangement as an animated GIF: the board before the first frame, then a
// picture after every frame step until the run completes, fails (its pieces highlighted) or
// reaches maxSeconds, the last step cut short at that frame; then holdSeconds more of pictures
// while the highlights go on pulsing. False, with the reason in *error, when the file cannot
// be written.
bool recordRunGif(const LevelDescription& level, const std::string& solution,
                  const std::string& dataDir, const GifOptions& options, const std::string& out,
                  GifStats* stats, std::string* error);

class GameSession;

// The game window's saver of solved runs. The picture takes seconds to make, so it is made by
// a second copy of the program ("render LEVEL --solution=... --gif FILE", started from an
// argument vector, no shell) while the game goes on: the run of the level on the session's
// board with the arrangement asked for, in the session's look, at GifOptions' size and rate,
// into a fresh file in the pictures folder (XDG_PICTURES_DIR when it names a folder, else
// dataFolder). One at a time; a picture unfinished when the game closes is stopped and removed.
class SessionRunGifSaver : public RunGifSaver {
  public:
    // program: the executable to start, the running one unless given.
    SessionRunGifSaver(GameSession& session, std::string dataDir, std::filesystem::path dataFolder,
                       std::string program = "/proc/self/exe")
        : session_(session),
          dataDir_(std::move(dataDir)),
          dataFolder_(std::move(dataFolder)),
          program_(std::move(program)) {}
    ~SessionRunGifSaver() override;
    SessionRunGifSaver(const SessionRunGifSaver&) = delete;
    SessionRunGifSaver& operator=(const SessionRunGifSaver&) = delete;

    RunGifOutcome save(const RunGifRequest& request) override;
    std::optional<RunGifOutcome> poll() override;

  private:
    GameSession& session_;
    std::string dataDir_;
    std::filesystem::path dataFolder_;
    std::string program_;
    int child_ = -1;  // the process making the picture
    std::filesystem::path path_;
};

}  // namespace hm
