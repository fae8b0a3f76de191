#include "app/render_command.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/run_gif.hpp"
#include "app/viewer.hpp"
#include "persistence/level_record.hpp"

namespace hm {

namespace {

// A number from lo to hi; NaN and infinity, which CLI11's own ranges let through, are refused.
CLI::Validator finiteRange(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            double v = 0;
            if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < lo || v > hi)
                return "must be a number from " + CLI::detail::to_string(lo) + " to " +
                       CLI::detail::to_string(hi);
            return {};
        },
        "FLOAT in [" + CLI::detail::to_string(lo) + " - " + CLI::detail::to_string(hi) + "]");
}

}  // namespace

int renderCommand(const RenderOptions& options, const GlobalOptions& global) {
    if (!options.level && options.levelFile.empty()) {
        std::cerr << "hexmachina render: give a LEVEL number or --level-file FILE\n";
        return kExitBad;
    }
    if (options.out.empty() && options.gif.empty()) {
        std::cerr << "hexmachina render: give --out FILE.png or --gif FILE.gif\n";
        return kExitBad;
    }
    int w = 0, h = 0;
    if (std::sscanf(options.size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 ||
        h > 8192) {
        std::cerr << "hexmachina render: --size must look like 540x960\n";
        return kExitBad;
    }
    const LevelDescription level =
        loadLevel({options.level ? std::optional<int>(options.level) : std::nullopt,
                   options.levelFile, global.dataDir})
            .value();
    const std::string solution = chooseSolution(level, options.solution, "").value();
    std::string error;
    if (!options.out.empty() &&
        !renderLevel(level, solution, global.dataDir, options.seconds, w, h, options.out, &error,
                     options.colourBlind)) {
        std::cerr << "hexmachina render: " << error << "\n";
        return kExitBad;
    }
    if (!options.gif.empty()) {
        GifOptions gif;
        gif.width = w, gif.height = h, gif.fps = options.fps;
        gif.colourBlind = options.colourBlind;
        if (options.seconds > 0) gif.maxSeconds = options.seconds;
        GifStats stats;
        const auto start = std::chrono::steady_clock::now();
        if (!recordRunGif(level, solution, global.dataDir, gif, options.gif, &stats, &error)) {
            std::cerr << "hexmachina render: " << error << "\n";
            return kExitBad;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(options.gif, ec);
        std::cout << options.gif << ": " << stats.frames << " pictures (" << stats.holdFrames
                  << " held at the end), one per " << stats.frameStep << " of " << stats.runFrames
                  << " game frames, run " << stats.result << ", " << (ec ? 0 : bytes) << " bytes, "
                  << std::round(took * 10) / 10 << " s\n";
    }
    return kExitOk;
}

Subcommand addRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render =
        app.add_subcommand("render", "Draw the board into a PNG picture or a run into a GIF");
    render->add_option("LEVEL", options->level, levelNumberHelp())
        ->check(CLI::Range(1, kLevelCount));
    render->add_option("--level-file", options->levelFile, "Load the level from this file instead");
    render->add_option("--out", options->out, "The PNG file to write");
    render->add_option("--gif", options->gif,
                       "Record the run from its first frame to its end as an animated GIF");
    render->add_option("--fps", options->fps, "GIF pictures per second of game time (default 15)")
        ->check(CLI::Range(1, 60));
    render->add_option("--solution", options->solution, "The arrangement to put on the board");
    render
        ->add_option("--seconds", options->seconds,
                     "PNG: run this many seconds of game time first; GIF: stop the recording "
                     "after this many (default 120)")
        ->check(finiteRange(0, 600));
    render->add_option("--size", options->size, "Picture size as WIDTHxHEIGHT");
    render->add_flag("--colour-blind", options->colourBlind,
                     "Draw the pieces in the colour-blind safe look");
    return {render,
            [options](const GlobalOptions& global) { return renderCommand(*options, global); }};
}

}  // namespace hm
