#pragma once

#include <string>

namespace hm {

// Process-wide SDL, SDL_ttf and SDL_image start-up, done once however many windows, off-screen
// renders and tests ask for it, and the font the game draws its text with.
class SdlRuntime {
  public:
    // SDL's core and SDL_ttf: enough for software rendering into images. Idempotent.
    static bool ensureCore(std::string* error = nullptr);
    // Also the video subsystem, for a window. Idempotent; a failure is retried on the next call.
    static bool ensureVideo(std::string* error = nullptr);

    // The font file used for text: the override if one is set, otherwise what fontconfig
    // calls 'DejaVu Sans', otherwise Debian's usual path for it. Discovered once.
    static std::string fontPath();
    // An empty path returns to discovery.
    static void setFontOverride(std::string path);
};

}  // namespace hm
