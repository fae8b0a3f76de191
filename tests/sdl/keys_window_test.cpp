/*
 * Pushes made-up SDL key events at a window on SDL's dummy video driver and checks which game keys
 * come out. The helper key() queues an event; frame() pumps the queue into input_, lists the
 * presses by name and clears them, so the next call reports new presses only. The last test uses
 * the same window to check what a WindowHost lends to a World and takes back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_names.hpp"
#include "platform/clipboard.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/sdl/sdl_clipboard.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

using namespace hm;
using namespace hm::test;

namespace {

class WindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the window is opened, as SDL picks its video driver when video starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        WindowOptions options;
        options.width = 240;
        options.height = 360;
        options.vsync = false;
        auto opened = SdlWindow::open(options);
        if (!opened) GTEST_SKIP() << "no window on this machine: " << opened.error();
        window_ = std::move(opened).value();
        // Collects the events caused by opening the window and drops them, so that the tests see
        // their own events only.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // A pushed event does not change SDL's own keyboard state, so the modifiers travel in the
    // event and must be given with each call.
    static void key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::vector<std::string> frame() {
        EXPECT_TRUE(window_->pumpEvents(input_));
        // Read before the edges are cleared, or the presses would be lost.
        auto out = pressed(input_);
        input_.clearEdges();
        return out;
    }

    // Stays null when SetUp skips the test.
    std::unique_ptr<SdlWindow> window_;
    Input input_;
};

TEST_F(WindowKeys, EveryGameKeyIsMappedFromItsKeyboardKey) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    // Some keys share a name: Backspace counts as Delete, and the keypad's 2 and Enter as their
    // main counterparts.
    const Case cases[] = {
        {SDLK_SPACE, "Space"},
        {SDLK_f, "F"},
        {SDLK_s, "S"},
        {SDLK_ESCAPE, "Escape"},
        {SDLK_q, "Q"},
        {SDLK_e, "E"},
        {SDLK_x, "X"},
        {SDLK_p, "P"},
        {SDLK_LEFTBRACKET, "["},
        {SDLK_RIGHTBRACKET, "]"},
        {SDLK_DELETE, "Delete"},
        {SDLK_BACKSPACE, "Delete"},
        {SDLK_1, "1"},
        {SDLK_KP_2, "2"},
        {SDLK_z, "Z"},
        {SDLK_y, "Y"},
        {SDLK_c, "C"},
        {SDLK_v, "V"},
        {SDLK_F11, "F11"},
        {SDLK_RETURN, "Return"},
        {SDLK_KP_ENTER, "Return"},
    };
    for (const Case& c : cases) {
        // Press and release fall into the same frame, so a tap shorter than a frame must still
        // count, and exactly once.
        key(SDL_KEYDOWN, c.sym);
        key(SDL_KEYUP, c.sym);
        EXPECT_EQ(frame(), std::vector<std::string>{c.name}) << c.name;
    }
    key(SDL_KEYDOWN, SDLK_a);  // no game key
    EXPECT_EQ(frame(), std::vector<std::string>{});
}

TEST_F(WindowKeys, ModifiersAreThoseHeldAtThePressAndRepeatsAreIgnored) {
    key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
    key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT);
    // The modifier keys' own presses add no entries.
    EXPECT_EQ(frame(), std::vector<std::string>{"Ctrl+Shift+Z"});
    EXPECT_TRUE(input_.mods.ctrl && input_.mods.shift);
    key(SDL_KEYDOWN, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, /*repeat=*/true);
    EXPECT_EQ(frame(), std::vector<std::string>{}) << "a held key repeats nothing";
    // Shift goes up while the right Ctrl is reported, so Y must come out with Ctrl alone: either
    // Ctrl key counts.
    key(SDL_KEYUP, SDLK_LSHIFT, KMOD_RCTRL);
    key(SDL_KEYDOWN, SDLK_y, KMOD_RCTRL);
    EXPECT_EQ(frame(), std::vector<std::string>{"Ctrl+Y"});
    key(SDL_KEYUP, SDLK_RCTRL, KMOD_NONE);
    EXPECT_EQ(frame(), std::vector<std::string>{});
    EXPECT_FALSE(input_.mods.ctrl || input_.mods.shift) << "releasing a modifier clears it";
    EXPECT_TRUE(input_.returnWentDown == false);
}

}  // namespace

namespace {

TEST_F(WindowKeys, TheWindowHostLendsTheWorldItsWindowAndClipboardWhileItLives) {
    World world;
    clipboard(world).setText("kept in memory");
    {
        WindowHost host(world, *window_, /*paced=*/false);
        EXPECT_EQ(windowControl(world), window_.get());
        // The pointer form of the cast gives null for another clipboard type instead of throwing.
        EXPECT_NE(dynamic_cast<SdlClipboard*>(&clipboard(world)), nullptr);
        EXPECT_FALSE(window_->fullscreen());
        windowControl(world)->setFullscreen(true);
        EXPECT_TRUE(window_->fullscreen());
        windowControl(world)->setFullscreen(false);
        EXPECT_FALSE(window_->fullscreen());
        // Read back only if the clipboard accepted the text.
        if (clipboard(world).setText("PushPull;0;1;True;1;6;10.59")) {
            EXPECT_EQ(clipboard(world).text(), "PushPull;0;1;True;1;6;10.59");
        }
    }
    // The window itself still lives in the fixture, so null here means that the host withdrew it.
    EXPECT_EQ(windowControl(world), nullptr) << "no window once its host is gone";
    // The text set inside the block went to the other clipboard and left this one untouched.
    EXPECT_EQ(clipboard(world).text(), "kept in memory");
}

}  // namespace
