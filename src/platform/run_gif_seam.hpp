#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hm {

class World;

// A request from the game to keep the run of a solved level as an animated picture: the level
// and the arrangement that solved it, as the board's solution text.
struct RunGifRequest {
    int level = 0;
    std::string arrangement;
};

// What became of a request: the file written, or why none was; or, while the picture is still
// being made, the file it is going to.
struct RunGifOutcome {
    bool saved = false;
    bool pending = false;
    std::filesystem::path path;
    std::string error;
};

// Records runs as pictures. The game window's program installs the desktop's encoder; a world
// without one (headless, tests) only keeps the requests.
class RunGifSaver {
  public:
    virtual ~RunGifSaver() = default;
    virtual RunGifOutcome save(const RunGifRequest& request) = 0;
    // The end of a pending save, once it has come; nothing while it is still running (or when
    // none is).
    virtual std::optional<RunGifOutcome> poll() { return std::nullopt; }
};

// Per world: the saver the platform gives (none headless) and every request made, in order.
struct RunGifService {
    RunGifSaver* saver = nullptr;
    std::vector<RunGifRequest> requests;
};

// Records the request and hands it to the world's saver; without one the outcome says so.
RunGifOutcome saveRunGif(World& world, const RunGifRequest& request);
// The end of the world's pending save, when it has come.
std::optional<RunGifOutcome> pollRunGif(World& world);

// The folder runs are saved in: the pictures folder the environment names, when that is an
// absolute path to an existing folder, else the player's data folder.
std::filesystem::path runGifFolder(const char* picturesDir, const std::filesystem::path& dataDir);

// The file name of a level's run saved at a moment: made only of the level number and the
// local time, "hexmachina-level-47-20261224-013005.gif", with "-2", "-3" … before ".gif" when
// the folder already holds that name (a second save within the same second). Levels outside
// 0 to 9999 give "".
std::filesystem::path freeRunGifPath(const std::filesystem::path& folder, int level,
                                     std::time_t when);

// A path short enough for a line of the results panel: the home folder as "~", and when still
// longer than maxChars, its end after an ellipsis.
std::string shortPathForDisplay(const std::filesystem::path& path, const char* home,
                                std::size_t maxChars = 60);

}  // namespace hm
