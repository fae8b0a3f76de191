#pragma once

#include <optional>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina render LEVEL --out FILE.png: a picture of the board, after some game time;
// --gif FILE.gif: the run as an animation.
inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 8192;

struct RenderOptions {
    int level = 0;  // 0: none given
    std::string levelFile;
    std::string out;
    std::string gif;
    int fps = 15;
    bool colourBlind = false;
    std::optional<std::string> solution;
    std::string solutionFile;
    double seconds = 0;
    std::string size = "540x960";
};

int renderCommand(const RenderOptions& options, const GlobalOptions& global);
Subcommand addRenderCommand(CLI::App& app);

}  // namespace hm
