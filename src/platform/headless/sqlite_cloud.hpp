#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cloud_store.hpp"
#include "platform/cloud_worker.hpp"
#include "platform/game_services.hpp"

struct sqlite3;

namespace hm {

// The cloud store the game uses when no server is set: one SQLite file shared by every game
// instance of the player on this machine (beside the settings store by default). Each instance
// is a device with its own id; every write is a transaction that also appends to a change log,
// and each instance reads the log about once a second on its own thread and reports the keys
// other devices wrote. A per-device mark in the file remembers how far a device has read, so
// an instance that was not running catches up when it is initialised.
//
// The file is opened on the worker thread: a file held locked by another program delays sync,
// never a frame. A file that is not a usable cloud file is moved aside, as the settings store
// does, and a fresh one started.
class SqliteCloudStore final : public CloudStore {
  public:
    static constexpr const char* kFileName = "cloud.sqlite";

    struct Options {
        std::chrono::milliseconds pollInterval{1000};
        std::chrono::milliseconds busyTimeout{250};
    };

    // `player` must pass isValidPlayerId (throws std::invalid_argument otherwise); `device`
    // names this game instance and should stay the same across its starts.
    SqliteCloudStore(MainThreadQueue& queue, std::filesystem::path file, std::string player,
                     std::string device, Options options);
    SqliteCloudStore(MainThreadQueue& queue, std::filesystem::path file, std::string player,
                     std::string device)
        : SqliteCloudStore(queue, std::move(file), std::move(player), std::move(device),
                           Options{}) {}
    ~SqliteCloudStore() override;

    void initialise() override;
    std::optional<std::string> read(std::string_view key) const override;
    void write(std::string_view key, std::string_view text) override;
    std::string describe() const override;
    bool waitIdle(std::chrono::milliseconds timeout) override;

    const std::filesystem::path& file() const { return file_; }
    const std::string& player() const { return player_; }
    // This device's row in the file, 0 until the file is open.
    long long deviceId() const { return deviceId_.load(); }

    // Work for the game services that share the file, run on the worker with the open
    // database (null when the file could not be opened).
    void submit(std::function<void(sqlite3* db)> job);
    // Whether the player's profile exists in the file, as last seen by the worker.
    bool playerProfileExists() const { return profileExists_.load(); }
    void setPlayerProfileExists(bool exists) { profileExists_.store(exists); }

    struct Connection;

  private:
    void cycle();
    bool open();
    bool moveAsideLogged();
    void close();
    void flushWrites();
    void poll(bool initial);
    void runJobs();

    MainThreadQueue* queue_;
    std::filesystem::path file_;
    std::string player_;
    std::string device_;
    Options options_;
    CloudMirror mirror_;
    CloudWorker worker_;
    std::unique_ptr<Connection> db_;  // worker thread only

    std::mutex jobsMutex_;
    std::deque<std::function<void(sqlite3*)>> jobs_;

    std::atomic<long long> deviceId_{0};
    std::atomic<bool> profileExists_{false};
    std::atomic<bool> open_{false};
    bool initialisedSent_ = false;  // worker thread only
    bool openedOnce_ = false;
    bool reportedUnavailable_ = false;
    long long mark_ = 0;
    long long dataVersion_ = -1;
    CloudWorker::Clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_{100};
};

// Sign-in and leaderboards in the same file: "signed in" means the player's profile exists in
// it, and each leaderboard is a table of the highest total each player reported. The work runs
// on the store's thread, so the store must be initialised for answers to come.
class SqliteGameServices final : public GameServices {
  public:
    SqliteGameServices(MainThreadQueue& queue, SqliteCloudStore& store)
        : GameServices(queue), store_(&store) {}

    bool isAvailable() const override { return true; }
    bool isSignedIn() const override { return store_->playerProfileExists(); }
    void signIn(Completion done) override;
    void signOut(Completion done) override;
    void reportScore(std::string_view id, long long score, Completion done) override;
    void loadScores(const Leaderboard& board, PageCompletion done) override;
    std::string playerName() const override { return store_->player(); }

  private:
    SqliteCloudStore* store_;
};

}  // namespace hm
