#include "app/viewer.hpp"

#include <algorithm>
#include <iostream>

#include "board/run_state.hpp"
#include "modules/logic.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_host.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/level_run.hpp"
#include "scene/palette.hpp"

namespace hm {

bool renderLevel(const LevelDescription& level, const std::string& solution, const std::string& dataDir,
                 double seconds, int width, int height, const std::string& out, std::string* error,
                 bool colourBlind) {
    GameSession session(findDataDir(dataDir));
    setColourBlindLook(session.world(), colourBlind);
    if (seconds > 0) {
        runLevel(session, level, solution, RunSpeed::Play, seconds);
    } else {
        session.openLevel(level, solution);
        session.step();
        session.step();
    }
    Camera cam = session.world().camera();
    fitCamera(cam, width, height);
    return renderToPng(session.scene(), cam, width, height, out, error, palette::kBackground);
}

int watchLevel(const LevelDescription& level, const std::string& solution, const std::string& dataDir,
               const ViewOptions& options) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.title = "Hexmachina - level " + std::to_string(level.level) + (level.title.empty() ? "" : ": " + level.title);
    Expected<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(wo);
    if (!opened) {
        std::cerr << "hexmachina: cannot open the game window: " << opened.error() << "\n";
        return 2;
    }
    std::unique_ptr<SdlWindow> window = std::move(opened).value();
    window->setBackground(palette::kBackground);
    GameSession session(findDataDir(dataDir));
    session.openLevel(level, solution);
    session.step();
    session.send("Play");
    WindowHost host(session.world(), *window);
    session.useHost(&host);
    long long frame = 0;
    long long endedAt = -1;
    do {
        Camera& cam = session.world().camera();
        cam.halfHeight = fitHalfHeight(cam.screenWidth, cam.screenHeight);
        RunState& rs = runState(session.world());
        ++frame;
        if (!options.screenshot.empty() && frame == options.screenshotFrame) window->screenshot(options.screenshot);
        if (!options.screenshot.empty() && frame > options.screenshotFrame + 1) host.stop();
        if ((rs.complete || rs.error) && endedAt < 0) endedAt = frame;
        if (options.loop && endedAt >= 0 && frame - endedAt == 150) session.send("Stop");
        if (options.loop && endedAt >= 0 && frame - endedAt == 180) {
            endedAt = -1;
            session.send("Play");
        }
    } while (session.step());
    session.useHost(nullptr);
    if (!window->screenshotError().empty()) {
        std::cerr << "hexmachina: screenshot failed: " << window->screenshotError() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace hm
