#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "scene/level_file.hpp"
#include "scene/level_run.hpp"

namespace hm {

// Where a command's level comes from: a level number in the data folder, or any file.
struct LevelSource {
    std::optional<int> number;
    std::string file;
    std::string dataDir;
};

// Loads the level, or says in one line why it cannot.
Expected<LevelDescription> loadLevel(const LevelSource& src);

// The arrangement to run: the text given, a file's one line (blank lines and spaces around it
// left out), or the level's first reference solution; fails when the file cannot be read, is
// larger than 1 MB, holds nothing or more than one line.
Expected<std::string> chooseSolution(const LevelDescription& level,
                                     const std::optional<std::string>& text,
                                     const std::string& file);

// Why a level file given on the command line may not earn a stored record: "" when it is byte
// for byte the game's own file of its level number, else the reason. A record's best score is
// trusted by the level number alone, so a file from elsewhere could claim any number with any
// budget.
std::string foreignLevelProblem(const std::string& levelFile, const LevelDescription& level,
                                const std::string& dataDir);

// The progress table (or JSON): per level the best score, whether it is verified and open,
// which versions hold an arrangement; then the verified total and the solved count.
std::string progressReport(const struct Progress& p, const class SettingsStore& store, bool json);

}  // namespace hm
