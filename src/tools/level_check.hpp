#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/level_file.hpp"

namespace hm {

// The tutorials and tip windows a level file may name; any other name would show nothing.
inline constexpr std::array<std::string_view, 11> kTutorialNames = {
    "Tutorial1", "Tutorial2", "Tutorial2a", "Tutorial3", "Tutorial4", "Tutorial4a",
    "Tutorial5", "Tutorial6", "Tutorial7",  "Tutorial8", "Tutorial10"};
// Tutorials that belong to one level: those taught on a pre-made arrangement, and the first
// steps of the game on its first boards.
struct TutorialHome {
    std::string_view tutorial;
    int level;
};
inline constexpr std::array<TutorialHome, 9> kTutorialHomes = {{{"Tutorial1", 1},
                                                                {"Tutorial2", 2},
                                                                {"Tutorial2a", 4},
                                                                {"Tutorial3", 6},
                                                                {"Tutorial4a", 8},
                                                                {"Tutorial4", 14},
                                                                {"Tutorial6", 20},
                                                                {"Tutorial7", 27},
                                                                {"Tutorial10", 47}}};
// The phase-mode control is locked below this level, so nothing may teach it earlier.
inline constexpr int kFirstPhaseModeLevel = 20;
inline constexpr std::array<std::string_view, 5> kTipNames = {"Level26Tip", "UnitBTip", "MMTip",
                                                              "SpeedPlayTip", "pModeTip"};

// What the game needs of a level beyond what the loader already refuses: the board inside the
// game band, collectors that some block can satisfy, an unlock count the player can reach,
// known tutorial and tip names, and a reference solution that completes it with a named score.
// One line per problem; empty when the level is sound. Whether the solutions really do what
// they say is for a run to show (reference_runs.hpp).
std::vector<std::string> checkLevel(const LevelDescription& level);

// A level file looked at as a whole.
struct FileCheck {
    std::filesystem::path file;
    // The file could not be read or is not JSON at all: nothing else was looked at.
    std::optional<std::string> unreadable;
    std::optional<LevelDescription> level;  // when the loader took it
    std::vector<std::string> problems;      // the loader's refusal, or checkLevel's findings
};

// Reads the file, loads it and checks it. Never throws.
FileCheck checkLevelFile(const std::filesystem::path& file);
// The same for a text already read; `name` is used in the messages.
FileCheck checkLevelText(const std::string& text, const std::filesystem::path& name);

}  // namespace hm

namespace hm {

// Rules across a set of levels: no level number twice, no tutorial on two levels, no two
// boards alike (the same cells, blocked cells, generators and collectors with the same
// patterns). One line per problem.
std::vector<std::string> checkLevelSet(std::span<const LevelDescription> levels);

}  // namespace hm
