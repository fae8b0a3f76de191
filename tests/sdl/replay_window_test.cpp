#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "replay_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// The replay's input pushed into a game window as the desktop would deliver it.
class WindowReplayInput : public ReplayInput {
  public:
    void pointer(PointerEvent::Kind kind, Vec2 screen) override {
        SDL_Event e{};
        // Rounds to the nearest whole pixel, as SDL mouse events carry integers: 134.6 becomes
        // 135. This holds for positions that are not negative.
        const int x = static_cast<int>(screen.x + 0.5f), y = static_cast<int>(screen.y + 0.5f);
        // Motion and button events keep x and y in different members of the SDL_Event union, so
        // each kind has to fill its own.
        if (kind == PointerEvent::Kind::Move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.type = kind == PointerEvent::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void key(Key k, KeyMods mods) override {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        // Keys other than Space and Escape arrive as SDLK_UNKNOWN, so a script that uses another
        // key needs it added here.
        e.key.keysym.sym = k == Key::Space    ? SDLK_SPACE
                           : k == Key::Escape ? SDLK_ESCAPE
                                              : SDLK_UNKNOWN;
        e.key.keysym.mod =
            static_cast<Uint16>((mods.ctrl ? KMOD_LCTRL : 0) | (mods.shift ? KMOD_LSHIFT : 0));
        SDL_PushEvent(&e);
        // The release reuses the event with the same key and modifiers; SDL copied the press when
        // it was pushed.
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
};

TEST(Replay, TheReplayAndTheWindowPlayTheSameScriptToTheSameBoard) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions options;
    options.width = 270;
    options.height = 480;
    options.vsync = false;
    auto opened = SdlWindow::open(options);
    if (!opened) GTEST_SKIP() << "no window on this machine: " << opened.error();
    auto window = std::move(opened).value();
    const ReplayScript s = script(std::string(kSettle) +
                                  "drag @order:4 cell:0,8\n"
                                  // the dropped module is selected and its panel slides
                                  // in: close it so that the run controls come back
                                  "wait 1\n"
                                  "tap @OK_icon\n"
                                  "wait 1\n"
                                  "key Space\n"
                                  "wait 1.5\n"
                                  "key Escape\n"
                                  "wait 2\n");

    Shuttle headless;
    addStandIns(headless.s);
    // Must match the fit of the windowed run below, or the script's drags and taps could land on
    // different things.
    fitCamera(headless.s.world().camera(), options.width, options.height);
    HeadlessReplayInput hin(headless.s.headless(), headless.s.world());
    const ReplayResult hr = runReplay(headless.s, hin, s);
    ASSERT_FALSE(hr.error) << hr.error->text();

    Shuttle windowed;
    addStandIns(windowed.s);
    fitCamera(windowed.s.world().camera(), options.width, options.height);
    WindowHost host(windowed.s.world(), *window, /*paced=*/false);
    windowed.s.useHost(&host);
    // Drops what opening the window queued, so that the replay's own events are the first the game
    // sees.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    WindowReplayInput win;
    const ReplayResult wr = runReplay(windowed.s, win, s);
    // The host is declared after the session and so is destroyed before it; the session must let
    // go of it first.
    windowed.s.useHost(nullptr);
    ASSERT_FALSE(wr.error) << wr.error->text();

    EXPECT_EQ(describe(windowed.s), describe(headless.s));
    EXPECT_EQ(wr.sounds, hr.sounds);
    // Two runs in which nothing happened would also be equal, so this and the sound check below
    // prove that the script took effect.
    EXPECT_NE(objectAt(headless.s.scene(), board::kTagUnit, at(0, 8)), nullptr)
        << "the drag moved order 4";
    const auto& snd = hr.sounds;
    EXPECT_NE(std::find(snd.begin(), snd.end(), "PlayButtonPlay"), snd.end())
        << "the key started the run";
}

}  // namespace
