/*
 * Shows levels to the user, either as a single picture or in a live window. renderLevel needs no
 * window: it prepares a session and paints its scene to a PNG. watchLevel and playGame both check
 * for a display, open a window, attach a WindowHost to the session and step it until step()
 * returns false, then detach the host before they report errors. watchLevel plays one given
 * arrangement, while playGame runs the whole game with its stored records and services.
 */
#include "app/viewer.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "app/run_gif.hpp"
#include "board/run_state.hpp"
#include "modules/logic.hpp"
#include "platform/frame_stats.hpp"
#include "platform/headless/recording_audio_device.hpp"
#include "platform/open_link.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/sdl_audio_device.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/level_run.hpp"
#include "scene/palette.hpp"

namespace hm {

bool renderLevel(const LevelDescription& level, const std::string& solution,
                 const std::string& dataDir, double seconds, int width, int height,
                 const std::string& out, std::string* error, bool colourBlind) {
    GameSession session(findDataDir(dataDir));
    setColourBlindLook(session.world(), colourBlind);
    // With a time given, the board is shown as the run left it. Otherwise it is opened and stepped
    // twice without Play, which gives the starting position.
    if (seconds > 0) {
        runLevel(session, level, solution, RunSpeed::Play, seconds);
    } else {
        session.openLevel(level, solution);
        session.step();
        session.step();
    }
    // The camera is copied before it is fitted to the picture's size, so the session keeps its
    // own.
    Camera cam = session.world().camera();
    fitCamera(cam, width, height);
    return renderToPng(session.scene(), cam, width, height, out, error, palette::kBackground);
}

namespace {

// A variable that exists but is empty counts as not set.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a display SDL falls back to drawing into memory: a window nobody sees, running until
// killed. That is only right when a picture is saved; an explicit SDL_VIDEODRIVER is the
// caller's own choice. False (with the reason on standard error) when there is nowhere to show.
bool canShow(const ViewOptions& options) {
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    if (options.screenshot.empty()) {
        std::cerr << "hexmachina: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "use render for a picture, or --screenshot\n";
        return false;
    }
    // SDL reads this variable when its video starts, so canShow has to run before the window is
    // opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}

}  // namespace

int watchLevel(const LevelDescription& level, const std::string& solution,
               const std::string& dataDir, const ViewOptions& options) {
    if (!canShow(options)) return 2;
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.title = "Hexmachina - level " + std::to_string(level.level) +
               (level.title.empty() ? "" : ": " + level.title);
    Expected<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(wo);
    if (!opened) {
        std::cerr << "hexmachina: cannot open the game window: " << opened.error() << "\n";
        return 2;
    }
    std::unique_ptr<SdlWindow> window = std::move(opened).value();
    window->setBackground(palette::kBackground);
    // The recorder and the session both hold a raw pointer to an audio device. Locals are
    // destroyed in reverse order, so declaring the speaker first, then the recorder, then the
    // session keeps each device alive for as long as it is used.
    auto speaker = SdlAudioDevice::open();
    std::unique_ptr<RecordingAudioDevice> recorder;
    // The recorder is given the speaker as well, and the session then plays into the recorder in
    // place of the speaker.
    if (!options.audioOut.empty())
        recorder = std::make_unique<RecordingAudioDevice>(48000, speaker.get());
    GameSession session(findDataDir(dataDir), nullptr,
                        recorder ? static_cast<AudioDevice*>(recorder.get()) : speaker.get());
    if (options.uiScale > 0) setUiScale(session.world(), options.uiScale);
    session.openLevel(level, solution);
    // The newly opened board gets one step before Play, the same order that recordRunGif uses.
    session.step();
    session.send("Play");
    WindowHost host(session.world(), *window);
    FrameStats stats;
    if (options.frameStats) host.recordFrames(&stats);
    session.useHost(&host);
    long long frame = 0;
    long long endedAt = -1;
    do {
        Camera& cam = session.world().camera();
        // Refitted on every frame, because the screen size held by the camera can change while the
        // window is open.
        cam.halfHeight = fitHalfHeight(cam.screenWidth, cam.screenHeight);
        RunState& rs = runState(session.world());
        ++frame;
        if (!options.screenshot.empty() && frame == options.screenshotFrame)
            window->screenshot(options.screenshot);
        // With the default of 120, the picture is requested on frame 120 and the stop on frame
        // 122, so two steps pass in between for the picture to be taken.
        if (!options.screenshot.empty() && frame > options.screenshotFrame + 1) host.stop();
        // Only the first frame on which the end is seen is kept; the test for a negative value
        // stops later frames from moving it.
        if ((rs.complete || rs.error) && endedAt < 0) endedAt = frame;
        // A run that ends at frame 300 is stopped at 450 and started again at 480. endedAt keeps
        // its value between the two, so the restart is still counted from the end of the run, and
        // clearing it then lets the next end be noticed.
        if (options.loop && endedAt >= 0 && frame - endedAt == 150) session.send("Stop");
        if (options.loop && endedAt >= 0 && frame - endedAt == 180) {
            endedAt = -1;
            session.send("Play");
        }
    } while (session.step());
    // The host is declared after the session and so is destroyed before it; the session must let
    // go of the pointer first.
    session.useHost(nullptr);
    if (options.frameStats) std::cerr << stats.report();
    std::string error;
    // The recording is written only after the loop, when all the sound of the session has reached
    // the recorder.
    if (recorder && !recorder->saveWav(options.audioOut, &error)) {
        std::cerr << "hexmachina: cannot write " << options.audioOut << ": " << error << "\n";
        return 2;
    }
    // A screenshot is only requested inside the loop, so its failure is looked up here and turned
    // into the exit code.
    if (!window->screenshotError().empty()) {
        std::cerr << "hexmachina: screenshot failed: " << window->screenshotError() << "\n";
        return 2;
    }
    return 0;
}

int playGame(const std::string& dataDir, SettingsStore* store, std::optional<int> level,
             const ViewOptions& options, const SessionAttach& attach) {
    if (!canShow(options)) return 2;
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.title = "Hexmachina";
    Expected<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(wo);
    if (!opened) {
        std::cerr << "hexmachina: cannot open the game window: " << opened.error() << "\n";
        return 2;
    }
    std::unique_ptr<SdlWindow> window = std::move(opened).value();
    window->setBackground(palette::kBackground);
    GameSession session(findDataDir(dataDir), store);
    // Declared after the session: released, and so detached, before the session goes.
    const std::shared_ptr<void> attached = attach ? attach(session) : nullptr;
    XdgLinkOpener links;
    // The session's world holds only a pointer to this local object, which therefore has to be
    // cleared again when the game ends.
    session.world().state<LinkService>().opener = &links;
    // Saved runs fall back to the folder of the player's records.
    const auto* records = dynamic_cast<const SqliteSettingsStore*>(store);
    // The cast gives null for a null store as well as for one of another type, and the session's
    // data folder is used in both cases.
    SessionRunGifSaver gifs(session, dataDir,
                            records ? records->file().parent_path() : session.dataDir());
    session.world().state<RunGifService>().saver = &gifs;
    // The services are in place before this first step, and the step must come before a level or
    // the menu is opened, since both may need the records.
    session.step();  // the data manager's first frame sets up the records
    if (level) {
        // A level that cannot be opened ends the game here with exit code 2, before a host is
        // attached.
        if (auto board = session.openLevelWithTutorial(*level); !board) {
            std::cerr << "hexmachina: " << board.error() << "\n";
            return 2;
        }
    } else {
        session.showMainMenu();
    }
    WindowHost host(session.world(), *window);
    FrameStats stats;
    if (options.frameStats) host.recordFrames(&stats);
    session.useHost(&host);
    long long frame = 0;
    do {
        Camera& cam = session.world().camera();
        cam.halfHeight = fitHalfHeight(cam.screenWidth, cam.screenHeight);
        ++frame;
        // Same timing as in watchLevel: the request on the chosen frame, the stop two frames
        // later.
        if (!options.screenshot.empty() && frame == options.screenshotFrame)
            window->screenshot(options.screenshot);
        if (!options.screenshot.empty() && frame > options.screenshotFrame + 1) host.stop();
    } while (session.step());
    session.useHost(nullptr);
    if (options.frameStats) std::cerr << stats.report();
    // The link opener and the GIF saver are locals that are destroyed before the session, so the
    // world's pointers to them are reset first. The saver's destructor then stops any picture
    // still being made.
    session.world().state<LinkService>().opener = nullptr;
    session.world().state<RunGifService>().saver = nullptr;
    if (!window->screenshotError().empty()) {
        std::cerr << "hexmachina: screenshot failed: " << window->screenshotError() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace hm
