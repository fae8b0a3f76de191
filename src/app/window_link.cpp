// The program's side of the window library: opens it by a fixed path beside the executable
// (never a name the loader would search for, nor anything from the command line or the
// environment) and forwards the window commands to it.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/window_part.hpp"
#include "platform/sdl/offscreen.hpp"

namespace hm {
namespace {

struct Loaded {
    const WindowPart* part = nullptr;
    std::string error;
};

Loaded load() {
    Loaded out;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        out.error = "cannot find the program's own folder: " + ec.message();
        return out;
    }
    const std::string path = (exe.parent_path() / kWindowPartFile).string();
    // RTLD_NOW: a library that does not fit this program fails here with the missing name,
    // not later in the middle of a frame.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = "cannot load the window library: " + std::string(why ? why : path);
        return out;
    }
    using Entry = const WindowPart* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "hexmachina_window_part"));
    const WindowPart* part = entry ? entry() : nullptr;
    if (!part || part->version != kWindowPartVersion) {
        out.error = path + " is not the window library of this build";
        dlclose(handle);
        return out;
    }
    // Never closed: SDL keeps threads and handlers of its own until the process ends.
    out.part = part;
    return out;
}

const WindowPart* requireOrSay() {
    std::string error;
    const WindowPart* part = windowPart(&error);
    if (!part) std::cerr << "hexmachina: " << error << "\n";
    return part;
}

}  // namespace

const WindowPart* windowPart(std::string* error) {
    static const Loaded loaded = load();
    if (!loaded.part && error) *error = loaded.error;
    return loaded.part;
}

int watchLevel(const LevelDescription& level, const std::string& solution,
               const std::string& dataDir, const ViewOptions& options) {
    const WindowPart* part = requireOrSay();
    return part ? part->watchLevel(level, solution, dataDir, options) : 2;
}

int playGame(const std::string& dataDir, SettingsStore* store, std::optional<int> level,
             const ViewOptions& options, const SessionAttach& attach) {
    const WindowPart* part = requireOrSay();
    return part ? part->playGame(dataDir, store, level, options, attach) : 2;
}

bool renderLevel(const LevelDescription& level, const std::string& solution,
                 const std::string& dataDir, double seconds, int width, int height,
                 const std::string& out, std::string* error, bool colourBlind) {
    const WindowPart* part = windowPart(error);
    return part && part->renderLevel(level, solution, dataDir, seconds, width, height, out, error,
                                     colourBlind);
}

bool recordRunGif(const LevelDescription& level, const std::string& solution,
                  const std::string& dataDir, const GifOptions& options, const std::string& out,
                  GifStats* stats, std::string* error) {
    const WindowPart* part = windowPart(error);
    return part && part->recordRunGif(level, solution, dataDir, options, out, stats, error);
}

bool renderContactSheet(std::span<const SheetTile> tiles, const SheetLayout& layout,
                        const std::string& path, std::string* error) {
    const WindowPart* part = windowPart(error);
    return part && part->renderContactSheet(tiles, layout, path, error);
}

bool renderToPng(const Scene& scene, const Camera& camera, int width, int height,
                 const std::string& path, std::string* error, Color background) {
    const WindowPart* part = windowPart(error);
    return part && part->renderToPng(scene, camera, width, height, path, error, background);
}

}  // namespace hm
