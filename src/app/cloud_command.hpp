#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace hm {

class GameSession;
class SettingsStore;
class CloudStore;
class GameServices;

// The global options that choose the cloud: --cloud URL ("sqlite:PATH", "redis://HOST:PORT",
// "off"; default: the embedded store beside the player's settings) and --player NAME.
struct CloudOptions {
    std::string url;
    std::string player;
};
void addCloudOptions(CLI::App& app, CloudOptions& options);

// What the options chose, for a profile: made once, attached to a session's world before its
// first frame, and detached again before the session goes.
class CloudConnection {
  public:
    // `configured` is the data folder's cloud back end ("local" is the embedded store). Throws
    // std::runtime_error with a one-line reason for a URL or player name that cannot be used.
    CloudConnection(const CloudOptions& options, const std::string& configured,
                    SettingsStore& settings, const std::filesystem::path& profileDir,
                    GameSession& session);
    ~CloudConnection();
    CloudConnection(const CloudConnection&) = delete;
    CloudConnection& operator=(const CloudConnection&) = delete;

    bool enabled() const { return cloud_ != nullptr; }
    CloudStore* cloud() const { return cloud_.get(); }
    const std::string& player() const { return player_; }
    // Waits (a command-line tool may) until writes are sent and changes have arrived, then
    // runs a frame so that the game handles them. False when the store did not answer in time.
    bool settle();

  private:
    GameSession* session_;
    std::string player_;
    std::unique_ptr<CloudStore> cloud_;
    std::unique_ptr<GameServices> services_;
};

// The player's name: --player, else the settings store's "playerName", else the login name.
std::string choosePlayer(const std::string& option, const SettingsStore& settings);

struct CloudCommand {
    CLI::App* command = nullptr;
    CLI::App* status = nullptr;
    CLI::App* push = nullptr;
    CLI::App* pull = nullptr;
};
CloudCommand addCloudCommand(CLI::App& app);

// Runs `cloud status|push|pull`; returns the exit code.
int runCloudCommand(const CloudCommand& command, const CloudOptions& options,
                    const std::string& dataDir, const std::string& profileDir);

}  // namespace hm
