#include "scene/level_resources.hpp"

#include "scene/level_template.hpp"

namespace hm {

std::optional<Template> LevelResources::loadLevel(const std::string& path, std::string* error) {
    const std::optional<int> n = levelNumberFromResourcePath(path);
    if (!n) {
        if (error) *error = path + ": not a level path";
        return std::nullopt;
    }
    try {
        auto it = overrides_.find(*n);
        last_ = it != overrides_.end() ? it->second : loadLevelFile(levelFilePath(dataDir_, *n));
        return makeLevelTemplate(*last_, pieces_);
    } catch (const LevelFileError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace hm
