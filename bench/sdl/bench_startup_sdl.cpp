// Start-up to the interactive main menu in the game window, as the program does it without a
// subcommand: the player's records opened from a profile folder, the window opened, the game
// built, the data manager's first frame, the camera on the main menu, and the first frame
// stepped through the window's host and shown. A fresh profile writes every level's record on
// that first frame; a returning player's profile only reads them. Run it with
// SDL_VIDEODRIVER=dummy, or under Xvfb.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/palette.hpp"

namespace {

using namespace hm;
namespace fs = std::filesystem;

// One start-up, from nothing to the main menu on the screen. False when the window cannot open.
bool startUp(const fs::path& profile, std::string* error) {
    auto store = SqliteSettingsStore::openProfile(profile.string());
    if (!store) {
        *error = store.error();
        return false;
    }
    WindowOptions options;
    options.vsync = false;
    auto opened = SdlWindow::open(options);
    if (!opened) {
        *error = opened.error();
        return false;
    }
    auto window = std::move(opened).value();
    window->setBackground(palette::kBackground);
    GameSession session(findDataDir(), store->get());
    session.step();
    session.showMainMenu();
    WindowHost host(session.world(), *window, /*paced=*/false);
    session.useHost(&host);
    session.step();
    session.useHost(nullptr);
    return true;
}

void BM_StartUpToMainMenuSdl(benchmark::State& state) {
    const bool returning = state.range(0) != 0;
    const fs::path profile =
        fs::temp_directory_path() / ("hm_bench_startup_" + std::to_string(getpid()));
    std::string error;
    fs::remove_all(profile);
    if (returning && !startUp(profile, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!returning) {
            state.PauseTiming();
            fs::remove_all(profile);
            state.ResumeTiming();
        }
        if (!startUp(profile, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    fs::remove_all(profile);
    state.SetLabel(returning ? "returning player" : "fresh profile");
}

}  // namespace

BENCHMARK(BM_StartUpToMainMenuSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
