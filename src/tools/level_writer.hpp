#pragma once

#include <string>

#include "scene/level_file.hpp"

namespace hm {

// The level as a level file, laid out for people as the files in data/levels are: one cell a
// line, markers with their side numbers. Reading the text back gives the same description.
std::string formatLevelFile(const LevelDescription& level);

}  // namespace hm
