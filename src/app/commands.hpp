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

// Loads the level; throws LevelFileError with a one-line reason.
LevelDescription loadLevel(const LevelSource& src);

// The arrangement to run: the text given, a file's first line, or the level's first reference
// solution. Throws std::runtime_error when a file cannot be read.
std::string chooseSolution(const LevelDescription& level, const std::optional<std::string>& text,
                           const std::string& file);

// The player's store: in DIR, or the default profile folder when DIR is empty.
std::unique_ptr<class SqliteSettingsStore> openProfileStore(const std::string& dir);

// The progress table (or JSON): per level the best score, whether it is verified and open,
// which versions hold an arrangement; then the verified total and the solved count.
std::string progressReport(const struct Progress& p, const class SettingsStore& store, bool json);

}  // namespace hm
