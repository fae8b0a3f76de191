/*
 * Hands a world's requests to the saver installed in its RunGifService, and works out where a
 * picture goes and how its path is shown. Saving and polling share that service, so a pending save
 * must be polled on the same world; the path helpers use no world.
 */
#include "platform/run_gif_seam.hpp"

#include <cstdio>
#include <system_error>

#include "platform/world.hpp"

namespace hm {

RunGifOutcome saveRunGif(World& world, const RunGifRequest& request) {
    RunGifService& service = world.state<RunGifService>();
    service.requests.push_back(request);
    if (!service.saver) return {false, false, {}, "saving runs needs the game window"};
    return service.saver->save(request);
}

std::optional<RunGifOutcome> pollRunGif(World& world) {
    RunGifService& service = world.state<RunGifService>();
    return service.saver ? service.saver->poll() : std::nullopt;
}

std::filesystem::path runGifFolder(const char* picturesDir, const std::filesystem::path& dataDir) {
    if (picturesDir && *picturesDir) {
        const std::filesystem::path p(picturesDir);
        // With an error code, a folder that cannot be examined counts as absent instead of
        // throwing.
        std::error_code ec;
        // A relative path means nothing to the desktop either: it is ignored, as is a folder
        // that is not there (the game does not create folders the player never asked for).
        if (p.is_absolute() && std::filesystem::is_directory(p, ec)) return p;
    }
    return dataDir;
}

std::filesystem::path freeRunGifPath(const std::filesystem::path& folder, int level,
                                     std::time_t when) {
    if (level < 0 || level > 9999) return {};
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) return {};
    const std::string base = "hexmachina-level-" + std::to_string(level) + "-" + stamp;
    // The plain name is tried first, then "-2" to "-999". A failed check counts as taken, so an
    // unreadable folder ends in an empty path.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".gif";
        std::error_code ec;
        const std::filesystem::path p = folder / name;
        if (!std::filesystem::exists(p, ec) && !ec) return p;
    }
    return {};
}

std::string shortPathForDisplay(const std::filesystem::path& path, const char* home,
                                std::size_t maxChars) {
    std::string s = path.string();
    if (home && *home) {
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        // The slash must follow the home folder: with home "/home/al", "/home/alice/x" stays
        // whole.
        if (s.size() > h.size() && s.compare(0, h.size(), h) == 0 && s[h.size()] == '/')
            s = "~" + s.substr(h.size());
    }
    // At 60, a 70-character path keeps its last 57 after the dots; limits of 3 or less never
    // shorten.
    if (maxChars > 3 && s.size() > maxChars) s = "..." + s.substr(s.size() - (maxChars - 3));
    return s;
}

}  // namespace hm
