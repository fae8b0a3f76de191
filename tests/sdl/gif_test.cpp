/*
 * Checks the GIF output at three levels: the palette and writer classes called directly, the
 * program's render command run as a child process, and the saver that starts a second copy of the
 * program. The written files go through readGif, which uses giflib rather than the project's own
 * code to rebuild the full pictures. The tests then compare pixels, rectangles, delays, picture
 * counts and file sizes. Files go to temporary paths and are removed straight after being read,
 * before the assertions on their contents, so a failure there leaves nothing behind.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run_gif.hpp"
#include "platform/sdl/gif_writer.hpp"
#include "scene/game_session.hpp"
#include "scene/level_resources.hpp"
#include "scene/level_run.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Only builds a path and creates nothing. The process id keeps test programs running side by side
// apart; within one process the tests must pass different names.
fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() /
           ("hexmachina-gif-" + std::to_string(::getpid()) + "-" + name);
}

// A GIF read back with giflib, every frame composited over the ones before.
struct ReadGif {
    int width = 0, height = 0, frames = 0;
    std::vector<std::vector<std::uint32_t>> pictures;  // 0xRRGGBB
    // The part of the canvas that each frame itself carries, which shows whether the writer stored
    // just the change.
    std::vector<GifImageDesc> rects;
    // In hundredths of a second, the unit of the GIF format.
    std::vector<int> delays;
    bool loops = false;
};

// Empty when the file cannot be opened or decoded, or when a frame has neither a colour map of its
// own nor a global one.
std::optional<ReadGif> readGif(const fs::path& path) {
    int code = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &code);
    if (!g) return std::nullopt;
    // Takes ownership before anything else can fail, so the early returns below also close the
    // file.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> file(g, [](GifFileType* f) {
        int e = 0;
        DGifCloseFile(f, &e);
    });
    if (DGifSlurp(g) != GIF_OK) return std::nullopt;
    ReadGif out;
    out.width = g->SWidth, out.height = g->SHeight, out.frames = g->ImageCount;
    // Row by row, starting black; a pixel that no frame paints stays 0.
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(out.width * out.height), 0);
    for (int i = 0; i < g->ImageCount; ++i) {
        const SavedImage& im = g->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(g, i, &gcb);
        // The looping mark is an application block with an 11-byte name. The length is tested
        // first so that the string is built from exactly the bytes the block has.
        for (int k = 0; k < im.ExtensionBlockCount; ++k)
            if (im.ExtensionBlocks[k].Function == APPLICATION_EXT_FUNC_CODE &&
                im.ExtensionBlocks[k].ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(im.ExtensionBlocks[k].Bytes), 11) ==
                    "NETSCAPE2.0")
                out.loops = true;
        // A frame's own colour map takes precedence over the file's global one.
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
        if (!map) return std::nullopt;
        const GifImageDesc& d = im.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int c = im.RasterBits[y * d.Width + x];
                // A transparent pixel keeps the colour left by earlier frames, so a frame may
                // leave parts of its rectangle unchanged.
                if (c == gcb.TransparentColor) continue;
                const GifColorType col = map->Colors[c];
                // The raster is indexed by the rectangle's width, the canvas by the full width.
                // With Left 10, Top 40 and a width of 96, the rectangle's first pixel lands at 40
                // * 96 + 10 = 3850.
                canvas[static_cast<std::size_t>((d.Top + y) * out.width + d.Left + x)] =
                    (std::uint32_t{col.Red} << 16) | (std::uint32_t{col.Green} << 8) | col.Blue;
            }
        // Stores a copy, since the next frame goes on painting the same canvas.
        out.pictures.push_back(canvas);
        out.rects.push_back(d);
        out.delays.push_back(gcb.DelayTime);
    }
    return out;
}

// The largest difference in any one of the three 8-bit channels: 0x102030 against 0x122033 gives
// 3, from blue. The casts to int come before the subtraction, which would wrap around in unsigned
// arithmetic.
int maxChannelError(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) -
                                         static_cast<int>((b >> (8 * k)) & 0xFF)));
    return worst;
}

TEST(GifPalette, KeepsFewColoursExactlyAndFlatColoursThroughMedianCut) {
    std::vector<std::uint32_t> few = {0x102030, 0x102030, 0xFFFFFF, 0x00FF00};
    // Four pixels but three colours, as the repeated 0x102030 takes one entry.
    EXPECT_EQ(gifPalette(few).size(), 3u);
    // A flat field of one colour beside a 4096-colour ramp: the field's colour survives exactly.
    std::vector<std::uint32_t> rich(20000, 0x2C3440);
    // Spreads the 12 bits of i over the high halves of the three channels: i = 0x123 gives
    // 0x302010. The low halves stay zero, so the ramp never contains the field's 0x2C3440 itself.
    for (std::uint32_t i = 0; i < 4096; ++i)
        rich.push_back(((i & 0xF) << 20) | ((i >> 4 & 0xF) << 12) | ((i >> 8) << 4));
    const std::vector<std::uint32_t> palette = gifPalette(rich, 256);
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_NE(std::find(palette.begin(), palette.end(), 0x2C3440u), palette.end());
}

// Two frames: a flat picture with a ramp of more than 256 colours, then the same with a small
// square moved. The second frame carries only the rectangle around the change.
TEST(GifWriter, RoundTripsFramesAndEncodesOnlyTheChange) {
    constexpr int kW = 96, kH = 64;
    std::vector<std::uint32_t> a(kW * kH, 0x121519);
    // Red grows with x and green with y, which gives 96 * 32 = 3072 different colours in the top
    // 32 rows, far more than one palette holds.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < kW; ++x)
            a[static_cast<std::size_t>(y * kW + x)] =
                (static_cast<std::uint32_t>(x * 255 / kW) << 16) |
                (static_cast<std::uint32_t>(y * 255 / 32) << 8) | 0x40;
    // Rows 40 to 49 lie below the ramp, so moving the square changes flat pixels only.
    auto square = [&](std::vector<std::uint32_t>& p, int x0) {
        for (int y = 40; y < 50; ++y)
            for (int x = x0; x < x0 + 10; ++x) p[static_cast<std::size_t>(y * kW + x)] = 0xEB4034;
    };
    // Copied before either square is drawn; otherwise b would show both.
    std::vector<std::uint32_t> b = a;
    square(a, 10);
    square(b, 14);
    const fs::path path = tempFile("roundtrip.gif");
    {
        auto opened = GifWriter::open(path.string(), kW, kH);
        ASSERT_TRUE(opened) << opened.error();
        GifWriter& gif = *opened.value();
        std::string error;
        ASSERT_TRUE(gif.addFrame(a, 7, &error)) << error;
        ASSERT_TRUE(gif.addFrame(b, 6, &error)) << error;
        ASSERT_TRUE(gif.addFrame(b, 7, &error)) << error;  // nothing changed
        // Ten pixels instead of 96 * 64 must be refused. The close that follows and the count of
        // three frames show that the refusal neither spoils the file nor adds a picture.
        EXPECT_FALSE(gif.addFrame(std::vector<std::uint32_t>(10), 7, &error));
        ASSERT_TRUE(gif.close(&error)) << error;
    }
    const auto read = readGif(path);
    fs::remove(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->frames, 3);
    EXPECT_TRUE(read->loops);
    EXPECT_EQ(read->delays, (std::vector<int>{7, 6, 7}));
    // The second frame's rectangle is the union of where the square was and is.
    EXPECT_EQ(read->rects[1].Left, 10);
    EXPECT_EQ(read->rects[1].Top, 40);
    // The squares cover columns 10 to 19 and 14 to 23, together 10 to 23, hence 14.
    EXPECT_EQ(read->rects[1].Width, 14);
    EXPECT_EQ(read->rects[1].Height, 10);
    // An unchanged picture still needs an image to carry its delay, so it shrinks to a single
    // pixel.
    EXPECT_EQ(read->rects[2].Width * read->rects[2].Height, 1);
    const std::vector<std::vector<std::uint32_t>*> sources = {&a, &b, &b};
    for (int f = 0; f < 3; ++f) {
        int worstRamp = 0;
        for (int i = 0; i < kW * kH; ++i) {
            const std::uint32_t want =
                (*sources[static_cast<std::size_t>(f)])[static_cast<std::size_t>(i)];
            const std::uint32_t got =
                read->pictures[static_cast<std::size_t>(f)][static_cast<std::size_t>(i)];
            // The ramp has to share palette entries and may be off by up to 24 in a channel;
            // everything below row 32 must come back exactly.
            if (i < 32 * kW)
                worstRamp = std::max(worstRamp, maxChannelError(want, got));
            else
                ASSERT_EQ(got, want) << "flat pixel " << i << " of frame " << f;
        }
        EXPECT_LE(worstRamp, 24) << "frame " << f;
    }
}

struct Ran {
    // Stays -1 if the command could not be started.
    int exitCode = -1;
    std::string out;
};

// Runs the built program through the shell and waits for it. The arguments are pasted in as they
// are, so callers quote their paths; error output is merged into the text for the failure
// messages.
Ran hexmachina(const std::string& args) {
    const std::string cmd = std::string("'") + HEXMACHINA_BINARY + "' --data '" +
                            HEXMACHINA_SOURCE_DATA_DIR + "' " + args + " 2>&1";
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = pclose(pipe);
    // An exit code is defined only after a normal exit. Anything else becomes -1, which no real
    // exit code equals.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Level 47's built-in run at 540x960 and 15 pictures a second: one picture of the board as it
// starts, one per 4 game frames of the run (the last at its final frame), then 15 more (one
// second) held at the end.
TEST(RunGif, Level47BuiltInRunIsSmallAndHasOnePicturePerFrameStep) {
    GameSession session(HEXMACHINA_SOURCE_DATA_DIR);
    auto level = session.openLevel(47);
    ASSERT_TRUE(level) << level.error();
    const LevelDescription description = *session.level();
    // Runs the same solution in this process to learn how many game frames the child's GIF has to
    // cover.
    const RunOutcome run = runLevel(session, description, description.solutions.at(0).text);
    ASSERT_EQ(run.result, "complete");
    const fs::path path = tempFile("level47.gif");
    const Ran r = hexmachina("render 47 --gif '" + path.string() + "' --fps 15 --size 540x960");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto bytes = fs::file_size(path);
    const auto read = readGif(path);
    fs::remove(path);
    ASSERT_TRUE(read) << "giflib cannot read the file";
    EXPECT_EQ(read->width, 540);
    EXPECT_EQ(read->height, 960);
    const long long step = 4, hold = 15;
    // Rounds up, so a last partial step gets its own picture: a run of 10 frames gives 1 + 3 + 15
    // = 19.
    EXPECT_EQ(read->frames, 1 + (run.frames + step - 1) / step + hold) << r.out;
    EXPECT_LT(bytes, 1000u * 1000u) << r.out;
    // The delays add up to the game time shown, to the centisecond.
    long long total = 0;
    for (int d : read->delays) total += d;
    const long long shownFrames = (read->frames) * step;
    // Four game frames last 6.67 hundredths of a second, but a delay is a whole number. The
    // rounding must not pile up: three pictures should total 20, for example 7 + 6 + 7.
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(shownFrames) * 100.0 / 60.0, 1.0);
    std::cout << "level 47 GIF: " << bytes << " bytes, " << read->frames << " pictures\n";
}

// The colour-blind look's saturated pieces and symbols have the most antialiased edges; its GIF
// of the same run stays under the same megabyte.
TEST(RunGif, Level47InTheColourBlindLookIsSmallToo) {
    const fs::path path = tempFile("level47cb.gif");
    const Ran r = hexmachina("render 47 --gif '" + path.string() +
                             "' --fps 15 --size 540x960 --colour-blind");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto bytes = fs::file_size(path);
    const auto read = readGif(path);
    fs::remove(path);
    ASSERT_TRUE(read) << "giflib cannot read the file";
    EXPECT_LT(bytes, 1000u * 1000u) << r.out;
    std::cout << "level 47 colour-blind GIF: " << bytes << " bytes\n";
}

// Values just outside a limit are tried along with nan, which compares false against both ends of
// a range. Each must end with exit code 2 and leave no file.
TEST(RunGif, NumericOptionsRefuseNonFiniteAndOutOfRangeValues) {
    const fs::path path = tempFile("refused.gif");
    for (const char* bad : {"--fps 0", "--fps 61", "--fps nan", "--seconds nan", "--seconds inf",
                            "--seconds -1", "--seconds 3601", "--size 99999x960"}) {
        const Ran r = hexmachina("render 47 --gif '" + path.string() + "' " + bad);
        EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.out;
        EXPECT_FALSE(fs::exists(path)) << bad;
    }
}

// The game's saver: a second copy of the program writes the solved run into the pictures
// folder while the game goes on, under a name of the level and the time; one at a time, and
// only the level on the board.
TEST(RunGif, TheGamesSaverWritesTheSolvedRunIntoThePicturesFolder) {
    const fs::path pictures = tempFile("pictures");
    fs::create_directories(pictures);
    // Points the saver at the test's own folder instead of the user's.
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    GameSession session(HEXMACHINA_SOURCE_DATA_DIR);
    ASSERT_TRUE(session.openLevel(2));
    const std::string solution = session.level()->solutions.at(0).text;
    SessionRunGifSaver saver(session, HEXMACHINA_SOURCE_DATA_DIR, "/nowhere", HEXMACHINA_BINARY);
    EXPECT_FALSE(saver.save({3, solution}).pending) << "another level than the board's";
    const RunGifOutcome started = saver.save({2, solution});
    ASSERT_TRUE(started.pending) << started.error;
    EXPECT_EQ(started.path.parent_path(), pictures);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(started.path.filename().string().rfind("hexmachina-level-2-", 0), 0u) << started.path;
    const RunGifOutcome second = saver.save({2, solution});
    EXPECT_FALSE(second.pending || second.saved) << "one at a time";
    std::optional<RunGifOutcome> done;
    // Up to 1200 waits of 50 ms, one minute in all, ending at the first result.
    for (int i = 0; i < 1200 && !done; ++i) {
        done = saver.poll();
        if (!done) usleep(50 * 1000);
    }
    // Comes before the assertion, which would leave the test at once on failure.
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_TRUE(done) << "the picture was not finished within a minute";
    EXPECT_TRUE(done->saved) << done->error;
    EXPECT_EQ(done->path, started.path);
    const auto read = readGif(started.path);
    fs::remove_all(pictures);
    ASSERT_TRUE(read) << "giflib cannot read the file";
    EXPECT_EQ(read->width, 540);
    EXPECT_EQ(read->height, 960);
    EXPECT_GT(read->frames, 15) << "the run and its hold";
}

}  // namespace
}  // namespace hm
