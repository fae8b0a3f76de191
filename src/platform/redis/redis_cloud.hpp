#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cloud_store.hpp"
#include "platform/cloud_worker.hpp"
#include "platform/game_services.hpp"

namespace hm {

struct RedisAddress {
    std::string host;
    int port = 6379;
};

// "redis://HOST:PORT" (the port may be left out). Throws std::runtime_error for anything else:
// no user, password, path or query is taken from a URL.
RedisAddress parseRedisUrl(const std::string& url);

// The server password, from HEXMACHINA_CLOUD_PASSWORD only; never logged or shown.
std::optional<std::string> redisPasswordFromEnvironment();

// Writes a record only when its text changes, and in the same step bumps the player's change
// counter, notes which device wrote it and publishes the change on the player's channel.
extern const char* const kRedisWriteScript;

// The cloud store for players on several machines: the player's records in one hash on a
// Redis server, each change published on the player's channel, a subscriber on the store's own
// thread feeding the game's queue. The game never waits on the network: writes go from that
// thread, and a write the server cannot take is dropped with one log line; the next upload
// sends it again. A lost connection is retried with a growing pause.
class RedisCloudStore final : public CloudStore {
  public:
    struct Options {
        std::chrono::milliseconds interval{50};
        std::chrono::milliseconds connectTimeout{300};
        std::chrono::milliseconds commandTimeout{500};
    };

    RedisCloudStore(MainThreadQueue& queue, RedisAddress address, std::string player,
                    std::string device, std::optional<std::string> password, Options options);
    RedisCloudStore(MainThreadQueue& queue, RedisAddress address, std::string player,
                    std::string device, std::optional<std::string> password = std::nullopt)
        : RedisCloudStore(queue, std::move(address), std::move(player), std::move(device),
                          std::move(password), Options{}) {}
    ~RedisCloudStore() override;

    void initialise() override;
    std::optional<std::string> read(std::string_view key) const override;
    void write(std::string_view key, std::string_view text) override;
    std::string describe() const override;
    bool waitIdle(std::chrono::milliseconds timeout) override;

    const std::string& player() const { return player_; }
    bool connected() const { return connected_.load(); }
    // The key names of this player; built only from a player id that passed isValidPlayerId.
    std::string key(std::string_view part) const;

    struct Connection;
    // Work for the game services, run on the store's thread with the command connection (null
    // while the server cannot be reached).
    void submit(std::function<void(Connection*)> job);
    bool playerProfileExists() const { return profileExists_.load(); }
    void setPlayerProfileExists(bool exists) { profileExists_.store(exists); }

  private:
    void cycle();
    bool connect();
    void disconnect(const std::string& why);
    void catchUp();
    void flushWrites();
    void readChanges();
    void runJobs();
    void dropPending(const std::string& why);

    RedisAddress address_;
    std::string player_;
    std::string device_;
    std::optional<std::string> password_;
    Options options_;
    CloudMirror mirror_;
    CloudWorker worker_;
    std::unique_ptr<Connection> commands_;  // worker thread only
    std::unique_ptr<Connection> changes_;   // the subscription

    std::mutex jobsMutex_;
    std::deque<std::function<void(Connection*)>> jobs_;

    std::atomic<bool> connected_{false};
    std::atomic<bool> profileExists_{false};
    bool initialisedSent_ = false;
    bool outageLogged_ = false;
    bool dropLogged_ = false;
    long long mark_ = 0;
    CloudWorker::Clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_{100};
};

// Sign-in and leaderboards on the same server: "signed in" means the player is in the
// server's player set; a leaderboard is a sorted set keeping each player's highest total.
class RedisGameServices final : public GameServices {
  public:
    RedisGameServices(MainThreadQueue& queue, RedisCloudStore& store)
        : GameServices(queue), store_(&store) {}

    bool isAvailable() const override { return true; }
    bool isSignedIn() const override { return store_->playerProfileExists(); }
    void signIn(Completion done) override;
    void signOut(Completion done) override;
    void reportScore(std::string_view id, long long score, Completion done) override;
    void loadScores(const Leaderboard& board, PageCompletion done) override;
    std::string playerName() const override { return store_->player(); }

  private:
    RedisCloudStore* store_;
};

}  // namespace hm
