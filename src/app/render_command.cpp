/*
 * Draws a level with a solution on its board into a PNG, records its run as a GIF, or does both in
 * one call. The options are checked first, then the level and the solution are loaded once and
 * handed to both outputs. The PNG is written before the GIF, so a failed picture ends the command
 * with no recording made. Size, look and seconds are shared by the two outputs.
 */
#include "app/render_command.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "app/run_gif.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"

namespace hm {

int renderCommand(const RenderOptions& options, const GlobalOptions& global) {
    // Level 0 stands for none given; the parser refuses a typed 0, so the two cannot be confused.
    if (!options.level && options.levelFile.empty()) {
        std::cerr << "hexmachina render: give a LEVEL number or --level-file FILE\n";
        return kExitBad;
    }
    if (options.out.empty() && options.gif.empty()) {
        std::cerr << "hexmachina render: give --out FILE.png or --gif FILE.gif\n";
        return kExitBad;
    }
    std::string sizeError;
    const auto picture = parsePixelSize(options.size, kMinPictureSide, kMaxPictureSide, sizeError);
    if (!picture) {
        std::cerr << "hexmachina render: " << sizeError << "\n";
        return kExitBad;
    }
    const int w = picture->width, h = picture->height;
    // The picture is always PNG: a name promising another format would mislead.
    const std::string outName = std::filesystem::path(options.out).extension().string();
    // The extension is compared with its dot and in two spellings: "board.png" and "board.PNG"
    // pass, while "board.Png", "board" and "board.jpg" are refused. The test is skipped without
    // --out, where the extension is empty too.
    if (!options.out.empty() && outName != ".png" && outName != ".PNG") {
        std::cerr << "hexmachina render: --out " << quotedShort(options.out)
                  << ": pictures are written as PNG, so the name must end in .png\n";
        return kExitBad;
    }
    // The 0 that marks a missing number is turned into an empty optional here, so that loadLevel
    // is not asked for a level 0.
    const LevelDescription level =
        loadLevel({options.level ? std::optional<int>(options.level) : std::nullopt,
                   options.levelFile, global.dataDir})
            .value();
    const std::string solution =
        chooseSolution(level, options.solution, options.solutionFile).value();
    std::string error;
    if (!options.out.empty() && !renderLevel(level, solution, global.dataDir, options.seconds, w, h,
                                             options.out, &error, options.colourBlind)) {
        std::cerr << "hexmachina render: " << error << "\n";
        return kExitBad;
    }
    if (!options.gif.empty()) {
        GifOptions gif;
        gif.width = w, gif.height = h, gif.fps = options.fps;
        gif.colourBlind = options.colourBlind;
        // Zero is the default and means "draw at once" for the PNG, but for the GIF it would mean
        // no recording time. It therefore leaves the limit GifOptions starts with. With --seconds
        // 5 and both outputs, the PNG shows the board after 5 seconds and the GIF stops by then.
        if (options.seconds > 0) gif.maxSeconds = options.seconds;
        GifStats stats;
        const auto start = std::chrono::steady_clock::now();
        if (!recordRunGif(level, solution, global.dataDir, gif, options.gif, &stats, &error)) {
            std::cerr << "hexmachina render: " << error << "\n";
            return kExitBad;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The overload with an error code does not throw: if the size cannot be read, the summary
        // reports 0 bytes and the command still succeeds.
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(options.gif, ec);
        // The time is rounded to one decimal: 3.14159 seconds becomes 31.4159, then 31, and prints
        // as 3.1.
        std::cout << options.gif << ": " << stats.frames << " pictures (" << stats.holdFrames
                  << " held at the end), one per " << stats.frameStep << " of " << stats.runFrames
                  << " game frames, run " << stats.result << ", " << (ec ? 0 : bytes) << " bytes, "
                  << std::round(took * 10) / 10 << " s\n";
    }
    return kExitOk;
}

Subcommand addRenderCommand(CLI::App& app) {
    // The parser writes into this object after the function has returned, and the returned lambda
    // shares its ownership, so the bound references stay valid.
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render =
        app.add_subcommand("render", "Draw the board into a PNG picture or a run into a GIF");
    render->add_option("LEVEL", options->level, levelNumberHelp())
        ->check(wholeNumberBetween(1, kLevelCount));
    render->add_option("--level-file", options->levelFile, "Load the level from this file instead")
        ->check(nonEmptyText());
    render->add_option("--out", options->out, "The PNG file to write (its name ends in .png)")
        ->check(nonEmptyText());
    render
        ->add_option("--gif", options->gif,
                     "Record the run from its first frame to its end as an animated GIF")
        ->check(nonEmptyText());
    render->add_option("--fps", options->fps, "GIF pictures per second of game time (default 15)")
        ->check(wholeNumberBetween(1, 60));
    render->add_flag("--colour-blind", options->colourBlind,
                     "Draw the pieces in the colour-blind safe look");
    // The option is kept in a variable so that --solution-file can exclude it: giving both is a
    // parse error.
    auto* solution =
        render->add_option("--solution", options->solution, "The arrangement to put on the board");
    render
        ->add_option("--solution-file", options->solutionFile,
                     "Read the solution string from a file")
        ->check(nonEmptyText())
        ->excludes(solution);
    // The bound is cast to int for the help text, since std::to_string would print the double as
    // 3600.000000.
    render
        ->add_option("--seconds", options->seconds,
                     "PNG: run this many seconds of game time first; GIF: stop recording after "
                     "this many (default 120); at most " +
                         std::to_string(static_cast<int>(kMaxGameSeconds)))
        ->check(numberBetween(0, kMaxGameSeconds));
    // No check is attached here; the text is parsed and its range tested when renderCommand runs.
    render->add_option("--size", options->size,
                       "Picture size as WIDTHxHEIGHT, each from " +
                           std::to_string(kMinPictureSide) + " to " +
                           std::to_string(kMaxPictureSide));
    return {render,
            [options](const GlobalOptions& global) { return renderCommand(*options, global); },
            [] { return true; }};
}

}  // namespace hm
