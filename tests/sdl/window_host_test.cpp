#include "platform/sdl/window_host.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "platform/physics.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Stands in for the editing controls still to come: a tap on a module flips its switch, a tap
// anywhere else starts the run.
struct TapCommands : Behaviour {
    void update() override {
        const Input& in = world().input();
        if (!in.pointerWentUp) return;
        const Vec2 at = world().camera().screenToWorld(in.pointerScreen);
        if (TriggerArea* hit = world().physics().overlapPoint(at, board::kUnitMask);
            hit && hit->gameObject().hasTag(board::kTagUnit)) {
            scene().send(hit->gameObject(), "Switch");
            scene().send(hit->gameObject(), "GetCurrent");
        } else if (GameObject* cam = scene().findWithTag(board::kTagMainCamera)) {
            scene().send(*cam, "Play");
        }
    }
};

struct Tap {
    long long frame;
    Vec2 world;
};

// Everything a player could tell apart: every module's place, turn and switch, every block,
// the run's state and the frame.
std::string describe(GameSession& s) {
    std::ostringstream out;
    out << "frame " << s.world().frameCount() << " complete " << runState(s.world()).complete
        << " error " << runState(s.world()).error << "\n";
    for (const char* tag : {board::kTagUnit, board::kTagUnitB}) {
        for (GameObject* o : s.scene().findAllWithTag(tag)) {
            out << o->name() << " " << o->position().x << "," << o->position().y << " r"
                << o->rotation();
            if (auto* m = o->get<Module>()) out << (m->push ? " push" : " pull");
            out << "\n";
        }
    }
    return out.str();
}

GameSession& openLevel47(GameSession& s) {
    const LevelDescription level =
        loadLevelFile(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels/level-047.json")
            .value();
    s.openLevel(level, level.solutions.front().text);
    s.scene().instantiate(Template{"taps", [](GameObject& o) { o.add<TapCommands>(); }});
    return s;
}

}  // namespace

// The window and the headless back end must be the same game: the same taps on the same frames
// give the same board, frame for frame.
TEST(Hosts, TheWindowAndTheHeadlessHostPlayTheSameTapsToTheSameBoard) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions options;
    options.width = 270;  // small: the software renderer draws every frame
    options.height = 480;
    options.vsync = false;
    auto opened = SdlWindow::open(options);
    if (!opened) GTEST_SKIP() << "no window on this machine: " << opened.error();
    auto window = std::move(opened).value();

    // Level 47: flip order 4's switch, then play; the run is compared while it moves.
    const Vec2 order4 = at(0, 7);
    const std::vector<Tap> taps = {{5, order4}, {14, {1.0f, 2.0f}}};
    const int frames = 400;

    GameSession headless;
    openLevel47(headless);
    headless.world().camera().screenWidth = options.width;
    headless.world().camera().screenHeight = options.height;
    for (const Tap& t : taps) headless.headless().tapWorld(t.frame, t.world);
    std::vector<std::string> headlessStates;
    for (int i = 0; i < frames; ++i) {
        headless.step();
        if (i % 50 == 0) headlessStates.push_back(describe(headless));
    }

    GameSession windowed;
    openLevel47(windowed);
    WindowHost host(windowed.world(), *window, /*paced=*/false);
    windowed.useHost(&host);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<std::string> windowStates;
    auto click = [&](Uint32 type, Vec2 worldPoint) {
        const Vec2 px = windowed.world().camera().worldToScreen(worldPoint);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(px.x + 0.5f);
        e.button.y = static_cast<int>(px.y + 0.5f);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    for (int i = 0; i < frames; ++i) {
        const long long frame = windowed.world().frameCount();
        for (const Tap& t : taps) {
            if (t.frame == frame) click(SDL_MOUSEBUTTONDOWN, t.world);
            if (t.frame + 1 == frame) click(SDL_MOUSEBUTTONUP, t.world);
        }
        ASSERT_TRUE(windowed.step());
        if (i % 50 == 0) windowStates.push_back(describe(windowed));
    }
    windowed.useHost(nullptr);

    EXPECT_EQ(windowStates, headlessStates);
    EXPECT_NE(headlessStates.front(), headlessStates.back())
        << "the taps must have started the run";
    GameObject* flipped = objectAt(headless.scene(), board::kTagUnit, order4);
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->get<Module>()->push) << "the tap on the module must have switched it";
    host.stop();
    EXPECT_FALSE(host.step()) << "a stopped window host steps no more";
}
