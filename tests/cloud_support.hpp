#pragma once

#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/game_config.hpp"
#include "platform/game_services.hpp"
#include "platform/headless/sqlite_cloud.hpp"
#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/redis/redis_cloud.hpp"
#include "scene/game_session.hpp"

namespace hm::test {

inline IntegrityKey cloudTestKey() {
    return loadGameConfig(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json")
        .value()
        .integrityKey();
}

// A record of level n with best score `best` and its true integrity value (none for 99).
inline std::string scoredRecord(int level, int best, const std::string& versionsAndScores) {
    std::string text = std::to_string(best) + "+" + versionsAndScores;
    if (best != kNoScore) text += "+" + integrityValue(best, level, cloudTestKey());
    return text;
}

// One game instance of the player: its own settings store, a session and its back ends.
struct Device {
    using CloudFactory = std::function<std::unique_ptr<CloudStore>(MainThreadQueue&)>;
    using ServicesFactory = std::function<std::unique_ptr<GameServices>(MainThreadQueue&)>;

    explicit Device(const CloudFactory& cloudFactory, const ServicesFactory& servicesFactory = {})
        : session(std::make_unique<GameSession>(std::filesystem::path{}, &store)) {
        if (cloudFactory) cloud = cloudFactory(session->world().mainThread());
        if (servicesFactory) services = servicesFactory(session->world().mainThread());
        session->world().setCloud(cloud.get());
        session->world().setServices(services.get());
    }
    // The back ends go first, detached from the world, so that no thread of theirs posts into
    // the world's queue once it is gone.
    ~Device() {
        session->world().setCloud(nullptr);
        session->world().setServices(nullptr);
        services.reset();
        cloud.reset();
        session.reset();
    }

    DataManager& dm() { return session->dataManager(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) session->step();
    }
    std::string record(int level) const {
        return store.getString(levelRecordKey(level), "<missing>");
    }
    long long flag(int level) const { return store.getInt(cloudArrivalFlagKey(level), -1); }

    MemorySettingsStore store;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<CloudStore> cloud;
    std::unique_ptr<GameServices> services;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempDir {
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-cloud-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

inline SqliteCloudStore::Options fastPolling() {
    SqliteCloudStore::Options o;
    o.pollInterval = std::chrono::milliseconds(20);
    return o;
}

inline Device::CloudFactory sqliteCloud(const std::filesystem::path& file, std::string device,
                                        std::string player = "player") {
    return [=](MainThreadQueue& q) {
        return std::make_unique<SqliteCloudStore>(q, file, player, device, fastPolling());
    };
}

inline RedisCloudStore::Options fastRedis() {
    RedisCloudStore::Options o;
    o.interval = std::chrono::milliseconds(10);
    return o;
}

inline Device::CloudFactory redisCloud(std::string url, std::string device,
                                       std::string player = "player") {
    return [=](MainThreadQueue& q) {
        return std::make_unique<RedisCloudStore>(q, parseRedisUrl(url), player, device,
                                                 std::nullopt, fastRedis());
    };
}

// Lets every write reach the store and every change reach the instances' queues, then runs a
// frame on each so that the events are handled.
inline void settle(std::initializer_list<Device*> devices) {
    for (int round = 0; round < 2; ++round)
        for (Device* d : devices)
            if (d->cloud) d->cloud->waitIdle(std::chrono::seconds(5));
    for (Device* d : devices) d->frames();
}

// Settles until `done` holds, for back ends whose changes arrive on their own time (a Redis
// subscriber delivers after the write is acknowledged); false after about five seconds.
inline bool settleUntil(const std::function<bool()>& done, std::initializer_list<Device*> devices) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        settle(devices);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

struct CloudLogCapture {
    CloudLogCapture() {
        previous = setLogSink([this](std::string_view m) { lines.emplace_back(m); });
    }
    ~CloudLogCapture() { setLogSink(previous); }
    bool has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    LogSink previous;
};

}  // namespace hm::test
