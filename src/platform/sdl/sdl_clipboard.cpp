/*
 * Copies text between the desktop clipboard and strings the caller owns, reporting failure by an
 * empty optional or false.
 */
#include "platform/sdl/sdl_clipboard.hpp"

#include <SDL.h>

#include "platform/log.hpp"

namespace hm {

std::optional<std::string> SdlClipboard::text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::string out(raw);
    SDL_free(raw);
    return out;
}

bool SdlClipboard::setText(std::string_view text) {
    // A string_view need not end in a null, so a temporary string supplies one.
    if (SDL_SetClipboardText(std::string(text).c_str()) == 0) return true;
    debugLog(std::string("cannot write the clipboard: ") + SDL_GetError());
    return false;
}

}  // namespace hm
