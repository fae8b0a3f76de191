#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "platform/resources.hpp"
#include "scene/level_file.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

// Level templates from the level files of the data folder. A level can be replaced by a file
// from anywhere, as the command line's --level-file does.
class LevelResources : public Resources {
  public:
    LevelResources(std::filesystem::path dataDir, std::shared_ptr<const PieceTemplates> pieces)
        : dataDir_(std::move(dataDir)), pieces_(std::move(pieces)) {}

    Expected<Template> loadLevel(const std::string& path) override;
    void override(const LevelDescription& level) {
        overrides_[level.level] = std::make_shared<const LevelDescription>(level);
    }
    // The description behind the last template handed out.
    const LevelDescription* lastLoaded() const { return last_.get(); }

  private:
    std::filesystem::path dataDir_;
    std::shared_ptr<const PieceTemplates> pieces_;
    // Shared with the templates handed out, so that opening a level copies no description.
    std::map<int, std::shared_ptr<const LevelDescription>> overrides_;
    std::shared_ptr<const LevelDescription> last_;
};

}  // namespace hm
