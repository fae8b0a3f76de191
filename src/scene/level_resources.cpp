/*
 * Turns a resource path into a level template: the path yields a level number, and an override
 * held for that number wins over the file in the data folder.
 */
#include "scene/level_resources.hpp"

#include "scene/level_template.hpp"

namespace hm {

Expected<Template> LevelResources::loadLevel(const std::string& path) {
    const std::optional<int> n = levelNumberFromResourcePath(path);
    if (!n) return Failure{path + ": not a level path"};
    if (auto it = overrides_.find(*n); it != overrides_.end()) {
        last_ = it->second;
    } else {
        Expected<LevelDescription> loaded = loadLevelFile(levelFilePath(dataDir_, *n));
        // Returning here leaves last_ untouched, so lastLoaded() still gives the level before the
        // failed one.
        if (!loaded) return Failure{loaded.error()};
        last_ = std::make_shared<const LevelDescription>(std::move(loaded).value());
    }
    return makeLevelTemplate(last_, pieces_);
}

}  // namespace hm
