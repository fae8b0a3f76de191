#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/component_ref.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/world.hpp"
#include "scene/level_file.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

class Logic;
class DataManager;
class SoundManager;
class LevelUnits;
class LevelResources;
class SettingsStore;
class AudioDevice;

// One game world with its standing objects (the main camera with the run controller, the data
// manager, the sound manager, the bars, the budget counter and the play panel) and the piece
// templates. The window, the command line, the tests and the benchmarks all play through it.
class GameSession {
  public:
    static constexpr float kFrame = Host::kFrameSeconds;

    // The store, when given, holds the player's records; without one nothing is remembered.
    // The audio device, when given, plays the sounds (it must outlive the session); without
    // one the game is silent.
    explicit GameSession(std::filesystem::path dataDir = {}, SettingsStore* store = nullptr,
                         AudioDevice* audio = nullptr);
    ~GameSession();

    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }
    const PieceTemplates& pieces() const { return *pieces_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    Logic& logic() const { return *logic_; }
    DataManager& dataManager() const { return *data_; }
    SoundManager& sound() const { return *sound_; }
    LevelUnits& levelUnits() const { return *units_; }

    // Opens the level as the game does (its record gives the versions) and then replaces
    // version A with the arrangement. Any board already present is removed first. Throws
    // LoadError when the level cannot be opened: the description is the caller's own.
    void openLevel(const LevelDescription& level, const std::string& arrangement);
    // Makes this description the level of its number, in place of the data folder's file.
    void provideLevel(const LevelDescription& level);
    // Opens level n from the data folder as the game does, versions from its record, and gives
    // the new board's root (null when the level has none), or why it could not be opened.
    Expected<GameObject*> openLevel(int level);
    // Opens level n as a tap on its level button does: the button's fade-in ends by starting the
    // level's tutorial, so a level opened straight away (the window's --level, a replay's
    // --level) starts it once its board stands, one frame later.
    Expected<GameObject*> openLevelWithTutorial(int level);
    GameObject* levelRoot() const;
    // Puts the camera on the main menu, where the game starts (no fade at start-up).
    void showMainMenu();
    // The description of the last level opened through the session; a level opened since in
    // another way (a level button) is the one described.
    const LevelDescription* level() const;

    // One frame through the session's host: its own headless host unless another was given.
    // False once that host has closed.
    // The game band's view is fitted first, so that the frame reads and draws one view.
    bool step();
    Host& host() const { return *host_; }
    // Scripted input for the headless host.
    HeadlessHost& headless() const { return *headless_; }
    // Idle frames stepped in one go by runs (see World::fastForward); the window never skips.
    // Where idle frames are skipped, poses only the picture could see may also be left behind
    // (Scene::setVisualsMayLag); they are brought up to date when anything draws or looks.
    void setFastForward(bool on) {
        fastForward_ = on;
        if (!on) scene().setVisualsMayLag(false);
    }
    int fastForward(int maxFrames) {
        const int n =
            fastForward_ && host_ == headless_.get() ? headless_->fastForward(maxFrames) : 0;
        framesSkipped_ += n;
        return n;
    }
    long long framesSkipped() const { return framesSkipped_; }
    // Steps through this host from now on (the window); null returns to the headless host.
    void useHost(Host* host) { host_ = host ? host : headless_.get(); }
    void send(const char* message);  // to the main camera, as the run buttons do

  private:
    void buildStandingObjects();
    void removeBoard();

    std::filesystem::path dataDir_;
    std::unique_ptr<World> world_;
    std::unique_ptr<HeadlessHost> headless_;
    Host* host_ = nullptr;
    bool fastForward_ = false;
    long long framesSkipped_ = 0;
    std::shared_ptr<const PieceTemplates> pieces_;
    std::unique_ptr<LevelResources> resources_;
    bool levelOpened_ = false;
    ObjectRef levelRoot_;
    ComponentRef<Logic> logic_;
    ComponentRef<DataManager> data_;
    ComponentRef<SoundManager> sound_;
    ComponentRef<LevelUnits> units_;
};

}  // namespace hm
