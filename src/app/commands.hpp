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

// The arrangement to run: the text given, a file's first line, or the level's first reference
// solution; fails when the file cannot be read.
Expected<std::string> chooseSolution(const LevelDescription& level,
                                     const std::optional<std::string>& text,
                                     const std::string& file);

// The progress table (or JSON): per level the best score, whether it is verified and open,
// which versions hold an arrangement; then the verified total and the solved count.
std::string progressReport(const struct Progress& p, const class SettingsStore& store, bool json);

}  // namespace hm
