#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/world.hpp"
#include "scene/level_file.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

class Logic;
class DataManager;
class SoundManager;
class LevelUnits;

// One game world with its standing objects (the main camera with the run controller, the data
// manager, the sound manager, the bars, the budget counter and the play panel) and the piece
// templates. The window, the command line, the tests and the benchmarks all play through it.
class GameSession {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameSession(std::filesystem::path dataDir = {});
    ~GameSession();

    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }
    const PieceTemplates& pieces() const { return *pieces_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    Logic& logic() const { return *logic_; }
    DataManager& dataManager() const { return *data_; }
    SoundManager& sound() const { return *sound_; }
    LevelUnits& levelUnits() const { return *units_; }

    // Builds the level's board and puts the arrangement on it as version A, as opening a level
    // does. Any board already present is removed first.
    void openLevel(const LevelDescription& level, const std::string& arrangement);
    GameObject* levelRoot() const;
    const LevelDescription* level() const { return level_.get(); }

    void step() { world_->step(kFrame); }
    void send(const char* message);  // to the main camera, as the run buttons do

private:
    void buildStandingObjects();

    std::filesystem::path dataDir_;
    std::unique_ptr<World> world_;
    std::shared_ptr<const PieceTemplates> pieces_;
    std::unique_ptr<LevelDescription> level_;
    ObjectRef levelRoot_;
    Logic* logic_ = nullptr;
    DataManager* data_ = nullptr;
    SoundManager* sound_ = nullptr;
    LevelUnits* units_ = nullptr;
};

}  // namespace hm
