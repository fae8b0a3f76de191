#pragma once

#include <optional>
#include <span>
#include <string>

#include "app/run_gif.hpp"
#include "app/viewer.hpp"
#include "platform/math.hpp"
#include "platform/sdl/contact_sheet.hpp"

namespace hm {

class Scene;
class SettingsStore;
struct Camera;

// Everything the program does with SDL (windows, off-screen pictures, GIFs, the sound card)
// lives in a shared library next to the executable, opened only by the commands that draw or
// show something: the other commands start without SDL and the dozens of libraries it brings.
// The library hands back this table; the program's own watchLevel, renderToPng and the rest
// forward to it, so the commands call them as if they were linked in.
struct WindowPart {
    int version;
    int (*watchLevel)(const LevelDescription& level, const std::string& solution,
                      const std::string& dataDir, const ViewOptions& options);
    int (*playGame)(const std::string& dataDir, SettingsStore* store, std::optional<int> level,
                    const ViewOptions& options, const SessionAttach& attach);
    bool (*renderLevel)(const LevelDescription& level, const std::string& solution,
                        const std::string& dataDir, double seconds, int width, int height,
                        const std::string& out, std::string* error, bool colourBlind);
    bool (*recordRunGif)(const LevelDescription& level, const std::string& solution,
                         const std::string& dataDir, const GifOptions& options,
                         const std::string& out, GifStats* stats, std::string* error);
    bool (*renderContactSheet)(std::span<const SheetTile> tiles, const SheetLayout& layout,
                               const std::string& path, std::string* error);
    bool (*renderToPng)(const Scene& scene, const Camera& camera, int width, int height,
                        const std::string& path, std::string* error, Color background);
};

// Raised whenever the table's layout or the meaning of an entry changes, so that a library left
// over from another build is refused instead of called wrongly.
inline constexpr int kWindowPartVersion = 3;

// The library's file name, looked for only in the executable's own folder.
inline constexpr const char* kWindowPartFile = "libhexmachina-window.so";

// The table, the library opened on the first call; null with the reason in *error when it
// cannot be opened or is not of this build.
const WindowPart* windowPart(std::string* error);

}  // namespace hm

// The library's one entry point.
extern "C" const hm::WindowPart* hexmachina_window_part();
