// The window is one of the openers that report a failure as an Expected (platform/expected.hpp):
// without a usable video driver it says so in one line instead of throwing or crashing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_window.hpp"

namespace hm {
namespace {

TEST(WindowOpen, ReportsWhyWhenNoVideoDriverStarts) {
    // SDL keeps its video system once started, so the failing open runs in a fresh copy of
    // this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "no-such-driver");
            const auto opened = SdlWindow::open();
            if (opened) std::_Exit(0);
            std::fprintf(stderr, "reported: %s\n", opened.error().c_str());
            std::_Exit(opened.error().find('\n') == std::string::npos ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "reported: SDL video initialisation failed: no-such-driver");
}

}  // namespace
}  // namespace hm
