#include "app/run_gif.hpp"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "board/run_state.hpp"
#include "platform/sdl/gif_writer.hpp"
#include "platform/sdl/offscreen.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/palette.hpp"

namespace hm {

int gifFrameStep(int fps) {
    return std::max(1, static_cast<int>(std::lround(60.0 / std::max(1, fps))));
}

namespace {

bool capture(GameSession& session, const GifOptions& options, std::vector<std::uint32_t>& pixels,
             std::string* error) {
    Camera cam = session.world().camera();
    fitCamera(cam, options.width, options.height);
    SurfaceHandle surface = paintOffscreen(
        options.width, options.height,
        [&](Canvas& canvas) {
            Camera view = cam;
            view.screenWidth = canvas.width();
            view.screenHeight = canvas.height();
            paintScene(session.scene(), view, canvas, palette::kBackground);
        },
        error, 1);
    if (!surface) return false;
    // ARGB8888: the colour is the low three bytes of each pixel.
    pixels.resize(static_cast<std::size_t>(options.width) *
                  static_cast<std::size_t>(options.height));
    for (int y = 0; y < options.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
        std::copy(row, row + options.width,
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * options.width);
    }
    return true;
}

}  // namespace

bool recordRunGif(const LevelDescription& level, const std::string& solution,
                  const std::string& dataDir, const GifOptions& options, const std::string& out,
                  GifStats* stats, std::string* error) {
    GifStats s;
    s.frameStep = gifFrameStep(options.fps);
    auto opened = GifWriter::open(out, options.width, options.height);
    if (!opened) {
        if (error) *error = opened.error();
        return false;
    }
    GifWriter& gif = *opened.value();
    GameSession session(findDataDir(dataDir));
    setColourBlindLook(session.world(), options.colourBlind);
    session.openLevel(level, solution);
    session.step();  // the builder's second pass: generators emit, outlines close
    session.send("Play");
    RunState& rs = runState(session.world());
    const long long maxFrames =
        static_cast<long long>(std::ceil(options.maxSeconds / GameSession::kFrame - 1e-6));
    std::vector<std::uint32_t> pixels;
    // Delays add up to the game time they stand for, rounded per picture to whole centiseconds.
    long long shownFrames = 0, shownCentiseconds = 0;
    auto picture = [&](int gameFrames) {
        if (!capture(session, options, pixels, error)) return false;
        shownFrames += gameFrames;
        const long long until = std::llround(static_cast<double>(shownFrames) * 100.0 / 60.0);
        const int delay = static_cast<int>(std::max(1LL, until - shownCentiseconds));
        shownCentiseconds += delay;
        return gif.addFrame(pixels, delay, error);
    };
    // The first picture is the board as the run starts; its time is the first step's.
    bool ended = rs.complete || rs.error;
    if (!picture(s.frameStep)) return false;
    while (!ended && s.runFrames < maxFrames) {
        int stepped = 0;
        while (stepped < s.frameStep && !ended && s.runFrames < maxFrames) {
            session.step();
            ++stepped, ++s.runFrames;
            ended = rs.complete || rs.error;
        }
        if (!picture(s.frameStep)) return false;
    }
    s.result = rs.complete ? "complete" : rs.error ? "error" : "timeout";
    s.holdFrames = static_cast<int>(std::lround(options.holdSeconds * options.fps));
    for (int i = 0; i < s.holdFrames; ++i) {
        for (int k = 0; k < s.frameStep; ++k) session.step();
        if (!picture(s.frameStep)) return false;
    }
    if (!gif.close(error)) return false;
    s.frames = gif.frames();
    if (stats) *stats = s;
    return true;
}

}  // namespace hm
