#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipboard.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/sdl/sdl_clipboard.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

using namespace hm;

namespace {

// The keys that went down on one frame, as names with their modifiers ("Ctrl+Shift+Z").
std::vector<std::string> pressed(const Input& in) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (!in.keyWentDown[i]) continue;
        const KeyMods m = in.keyMods[i];
        out.push_back(std::string(m.ctrl ? "Ctrl+" : "") + (m.shift ? "Shift+" : "") +
                      std::string(keyName(static_cast<Key>(i))));
    }
    return out;
}

struct KeyRecorder : Behaviour {
    std::vector<std::vector<std::string>>* seen = nullptr;
    void update() override { seen->push_back(pressed(world().input())); }
};

TEST(Keys, NamesReadBackInEitherCaseAndUnknownNamesAreRefused) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyFromName("space"), Key::Space);
    EXPECT_EQ(keyFromName("f11"), Key::F11);
    EXPECT_EQ(keyFromName("Esc"), Key::Escape);
    for (const char* bad : {"", "Spac", "Spaces", "A", "3", "F1", "Ctrl", "{"})
        EXPECT_EQ(keyFromName(bad), std::nullopt) << bad;
}

TEST(Keys, HeadlessScriptPressesKeysOnTheirFramesWithTheirModifiers) {
    World world;
    std::vector<std::vector<std::string>> seen;
    world.scene().instantiate(
        Template{"recorder", [&seen](GameObject& o) { o.add<KeyRecorder>().seen = &seen; }});
    HeadlessHost host(world);
    host.key(1, Key::Z, {.ctrl = true});
    host.key(1, Key::Space);
    host.key(3, Key::Z, {.ctrl = true, .shift = true});
    host.add({2, PointerEvent::Kind::Return, {}});
    host.stepFrames(5);
    const std::vector<std::vector<std::string>> expected = {
        {}, {"Space", "Ctrl+Z"}, {"Return"}, {"Ctrl+Shift+Z"}, {}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(world.input().returnWentDown) << "edges end with their frame";
}

class WindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        std::string error;
        WindowOptions options;
        options.width = 240;
        options.height = 360;
        options.vsync = false;
        window_ = SdlWindow::open(options, &error);
        if (!window_) GTEST_SKIP() << "no window on this machine: " << error;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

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
        auto out = pressed(input_);
        input_.clearEdges();
        return out;
    }

    std::unique_ptr<SdlWindow> window_;
    Input input_;
};

TEST_F(WindowKeys, EveryGameKeyIsMappedFromItsKeyboardKey) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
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
    EXPECT_EQ(frame(), std::vector<std::string>{"Ctrl+Shift+Z"});
    EXPECT_TRUE(input_.mods.ctrl && input_.mods.shift);
    key(SDL_KEYDOWN, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, /*repeat=*/true);
    EXPECT_EQ(frame(), std::vector<std::string>{}) << "a held key repeats nothing";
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
        EXPECT_NE(dynamic_cast<SdlClipboard*>(&clipboard(world)), nullptr);
        EXPECT_FALSE(window_->fullscreen());
        windowControl(world)->setFullscreen(true);
        EXPECT_TRUE(window_->fullscreen());
        windowControl(world)->setFullscreen(false);
        EXPECT_FALSE(window_->fullscreen());
        if (clipboard(world).setText("PushPull;0;1;True;1;6;10.59")) {
            EXPECT_EQ(clipboard(world).text(), "PushPull;0;1;True;1;6;10.59");
        }
    }
    EXPECT_EQ(windowControl(world), nullptr) << "no window once its host is gone";
    EXPECT_EQ(clipboard(world).text(), "kept in memory");
}

}  // namespace
