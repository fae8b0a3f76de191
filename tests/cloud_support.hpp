#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/game_config.hpp"
#include "platform/game_services.hpp"
#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "scene/game_session.hpp"

namespace hm::test {

inline IntegrityKey cloudTestKey() {
    return loadGameConfig(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json")
        .integrityKey();
}

// A record of level n with best score `best` and its true integrity value (none for 99).
inline std::string scoredRecord(int level, int best, const std::string& versionsAndScores) {
    std::string text = std::to_string(best) + "+" + versionsAndScores;
    if (best != kNoScore) text += "+" + integrityValue(best, level, cloudTestKey());
    return text;
}

// One game instance of the player: its own settings store, a session and its back ends. The
// session goes first, so that the data manager unsubscribes from a store that still exists.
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
    ~Device() {
        session.reset();
        cloud.reset();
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
