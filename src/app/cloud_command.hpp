#pragma once

#include <memory>
#include <string>

#include "app/subcommand.hpp"

namespace hm {

class GameSession;
class SettingsStore;
class SqliteSettingsStore;
class CloudStore;
class GameServices;

// The global options that choose the cloud: --cloud URL ("sqlite:PATH", "redis://HOST:PORT",
// "off"; default: the data folder's setting, whose "local" is the embedded store beside the
// player's settings) and --player NAME.
void addCloudOptions(CLI::App& app, GlobalOptions& options);

// What the options chose, for the session's profile: attached to the session's world before
// its first frame, and detached again before the session goes.
class CloudConnection {
  public:
    // Throws std::runtime_error with a one-line reason for a URL or player name that cannot be
    // used.
    CloudConnection(const GlobalOptions& options, SqliteSettingsStore& settings,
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

// `cloud status|push|pull`.
Subcommand addCloudCommand(CLI::App& app);

}  // namespace hm
