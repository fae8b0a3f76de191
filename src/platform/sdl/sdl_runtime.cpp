/*
 * Starts SDL, SDL_ttf and SDL_image on demand and finds the font file for text. One state behind a
 * mutex records what has started, so calls from several threads take turns and repeated calls
 * return early. Asking for video starts the core first.
 */
#include "platform/sdl/sdl_runtime.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/log.hpp"

namespace hm {

namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct RuntimeState {
    std::mutex mutex;
    bool core = false;
    bool video = false;
    std::string fontOverride;
    std::string discoveredFont;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed mutex.
RuntimeState& state() {
    static RuntimeState s;
    return s;
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The caller must already hold s.mutex; it is not recursive, so locking again here would deadlock.
// The core flag is set only after both SDL and SDL_ttf have started, so a failed attempt is
// repeated on the next call.
bool initCoreLocked(RuntimeState& s, std::string* error) {
    if (s.core) return true;
    if (SDL_Init(0) != 0) {
        setError(error, std::string("SDL_Init failed: ") + SDL_GetError());
        return false;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        setError(error, std::string("TTF_Init failed: ") + TTF_GetError());
        return false;
    }
    // PNG support is optional at load time; saving works regardless.
    IMG_Init(IMG_INIT_PNG);
    s.core = true;
    return true;
}

std::string askFontconfig() {
    FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r");
    if (!pipe) return {};
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

bool SdlRuntime::ensureCore(std::string* error) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return initCoreLocked(s, error);
}

bool SdlRuntime::ensureVideo(std::string* error) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!initCoreLocked(s, error)) return false;
    if (s.video) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setError(error, std::string("SDL video initialisation failed: ") + SDL_GetError());
        return false;
    }
    s.video = true;
    return true;
}

std::string SdlRuntime::fontPath() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.fontOverride.empty()) return s.fontOverride;
    if (s.discoveredFont.empty()) {
        std::string found = askFontconfig();
        std::error_code ec;
        // The error_code overload reports a bad path as false instead of throwing.
        if (found.empty() || !std::filesystem::is_regular_file(found, ec)) {
            found = kFallbackFont;
            debugLog("fontconfig did not name a DejaVu Sans file; using " + found);
        }
        s.discoveredFont = std::move(found);
    }
    return s.discoveredFont;
}

void SdlRuntime::setFontOverride(std::string path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The discovered path is left alone, so clearing the override later does not run fc-match
    // again.
    s.fontOverride = std::move(path);
}

}  // namespace hm
