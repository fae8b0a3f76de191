/*
 * Records a run to an animated GIF in this process, and lets the game window have the same done in
 * a child process. recordRunGif steps a GameSession by a fixed number of game frames between
 * pictures, and capture paints each one off screen for the GifWriter. SessionRunGifSaver starts
 * the program again with a render command line; save() starts the child, poll() collects its
 * result, and child_ and path_ link the two calls.
 */
#include "app/run_gif.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "board/run_state.hpp"
#include "platform/sdl/gif_writer.hpp"
#include "platform/sdl/offscreen.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/palette.hpp"

extern char** environ;

namespace hm {

// Game frames run at 60 a second, so 15 pictures a second gives a step of 4, and 25 gives 2.4,
// rounded to 2. The inner max prevents division by zero, and the outer one keeps the step at 1
// when the rate is above 120.
int gifFrameStep(int fps) {
    return std::max(1, static_cast<int>(std::lround(60.0 / std::max(1, fps))));
}

namespace {

bool capture(GameSession& session, const GifOptions& options, std::vector<std::uint32_t>& pixels,
             std::string* error) {
    // Fitting works on a copy, so the session's own camera keeps its values from picture to
    // picture.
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
    // Rows are copied one at a time because a surface's pitch, counted in bytes, may be larger
    // than the width times four.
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
    // The small subtraction keeps a quotient that floating-point error lifted just above a whole
    // number from being rounded up to one extra frame.
    const long long maxFrames =
        static_cast<long long>(std::ceil(options.maxSeconds / GameSession::kFrame - 1e-6));
    std::vector<std::uint32_t> pixels;
    // Delays add up to the game time they stand for, rounded per picture to whole centiseconds.
    long long shownFrames = 0, shownCentiseconds = 0;
    // Each delay is the difference between rounded running totals, so rounding errors do not add
    // up. With a step of 4 the totals are 7, 13 and 20 centiseconds, which gives delays of 7, 6
    // and 7.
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
        // The end of the run is tested after every game frame, so the picture that follows shows
        // the very frame on which it ended.
        while (stepped < s.frameStep && !ended && s.runFrames < maxFrames) {
            session.step();
            ++stepped, ++s.runFrames;
            ended = rs.complete || rs.error;
        }
        if (!picture(s.frameStep)) return false;
    }
    s.result = rs.complete ? "complete" : rs.error ? "error" : "timeout";
    // One second at 15 pictures a second makes 15 hold pictures. Their steps are not added to
    // runFrames, which counts the run alone.
    s.holdFrames = static_cast<int>(std::lround(options.holdSeconds * options.fps));
    for (int i = 0; i < s.holdFrames; ++i) {
        for (int k = 0; k < s.frameStep; ++k) session.step();
        if (!picture(s.frameStep)) return false;
    }
    // The stats are handed over only after the file has closed without error, so a failed
    // recording leaves *stats untouched.
    if (!gif.close(error)) return false;
    s.frames = gif.frames();
    if (stats) *stats = s;
    return true;
}

SessionRunGifSaver::~SessionRunGifSaver() {
    if (child_ <= 0) return;
    // Waiting after the signal reaps the child and makes sure that it has stopped writing before
    // its file is removed.
    kill(child_, SIGTERM);
    int status = 0;
    waitpid(child_, &status, 0);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

RunGifOutcome SessionRunGifSaver::save(const RunGifRequest& request) {
    if (child_ > 0) return {false, false, {}, "a run is still being saved"};
    const LevelDescription* level = session_.level();
    if (!level || level->level != request.level)
        return {false, false, {}, "the level is not on the board"};
    const std::filesystem::path folder = runGifFolder(std::getenv("XDG_PICTURES_DIR"), dataFolder_);
    const std::filesystem::path path = freeRunGifPath(folder, request.level, std::time(nullptr));
    if (path.empty()) return {false, false, {}, "no free file name in " + folder.string()};
    const GifOptions gif;
    std::vector<std::string> args = {"hexmachina"};
    if (!dataDir_.empty()) args.insert(args.end(), {"--data", dataDir_});
    // "--solution=" keeps an arrangement that starts with "-" from reading as an option.
    args.insert(args.end(), {"render", std::to_string(request.level),
                             "--solution=" + request.arrangement, "--gif", path.string(), "--size",
                             std::to_string(gif.width) + "x" + std::to_string(gif.height), "--fps",
                             std::to_string(gif.fps)});
    if (colourBlindLook(session_.world())) args.push_back("--colour-blind");
    // argv points into the strings of args, so args must not change from here until posix_spawn
    // returns. The closing null ends the list, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's output goes to /dev/null, so its messages do not mix with those of the game.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program_.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        return {false, false, {}, "cannot start the encoder (error " + std::to_string(rc) + ")"};
    // Both members are set only once the child has started, so a failed start leaves the saver
    // free for another request.
    child_ = pid;
    path_ = path;
    return {false, true, path, {}};
}

std::optional<RunGifOutcome> SessionRunGifSaver::poll() {
    if (child_ <= 0) return std::nullopt;
    int status = 0;
    // WNOHANG makes this call return at once, with 0 while the child still runs, so polling does
    // not hold up the game.
    const pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == 0) return std::nullopt;
    // Cleared before the result is judged: the child is reaped by now, and save() may accept a new
    // request whether this one succeeded or not.
    child_ = -1;
    if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return RunGifOutcome{true, false, path_, {}};
    std::error_code ec;
    std::filesystem::remove(path_, ec);  // no half-written picture left behind
    return RunGifOutcome{false, false, {}, "the picture could not be made"};
}

}  // namespace hm
