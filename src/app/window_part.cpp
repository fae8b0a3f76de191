// The shared library's side: the table of the window commands.
#include "app/window_part.hpp"

#include "platform/sdl/offscreen.hpp"

extern "C" const hm::WindowPart* hexmachina_window_part() {
    static const hm::WindowPart part{
        hm::kWindowPartVersion, &hm::watchLevel,         &hm::playGame,    &hm::renderLevel,
        &hm::recordRunGif,      &hm::renderContactSheet, &hm::renderToPng,
    };
    return &part;
}
