#include "app/cloud_command.hpp"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "app/commands.hpp"
#include "persistence/cloud_sync.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/level_record.hpp"
#include "platform/game_config.hpp"
#include "platform/headless/sqlite_cloud.hpp"
#include "platform/redis/redis_cloud.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scene/game_session.hpp"

namespace hm {
namespace {

constexpr auto kSettleTimeout = std::chrono::seconds(10);
constexpr const char* kPlayerKey = "playerName";
constexpr const char* kDeviceKey = "cloudDevice";

std::string loginName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    return "player";
}

// This profile's device name: made once and kept in its settings, so that the cloud knows the
// profile again at its next start.
std::string deviceName(SettingsStore& settings) {
    if (auto name = settings.getString(kDeviceKey); name && !name->empty()) return *name;
    std::random_device random;
    std::string name;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) name += kHex[random() % 16];
    settings.setString(kDeviceKey, name);
    settings.save();
    return name;
}

}  // namespace

void addCloudOptions(CLI::App& app, CloudOptions& options) {
    app.add_option(
        "--cloud", options.url,
        "Cloud sync: sqlite:PATH, redis://HOST:PORT or off (default: a file beside the progress)");
    app.add_option("--player", options.player,
                   "The player whose cloud records and leaderboard entry are used");
}

std::string choosePlayer(const std::string& option, const SettingsStore& settings) {
    if (!option.empty()) return option;
    if (auto stored = settings.getString(kPlayerKey); stored && !stored->empty()) return *stored;
    return loginName();
}

CloudConnection::CloudConnection(const CloudOptions& options, const std::string& configured,
                                 SettingsStore& settings, const std::filesystem::path& profileDir,
                                 GameSession& session)
    : session_(&session) {
    std::string url = options.url.empty() ? configured : options.url;
    if (url.empty() || url == "local")
        url = "sqlite:" + (profileDir / SqliteCloudStore::kFileName).string();
    if (url == "off") return;
    player_ = choosePlayer(options.player, settings);
    if (!isValidPlayerId(player_))
        throw std::runtime_error(
            "the player name \"" + player_ +
            "\" cannot be used for the cloud: use 1 to 64 letters, digits, '_', '.' or '-'");
    MainThreadQueue& queue = session.world().mainThread();
    if (url.starts_with("sqlite:")) {
        const std::filesystem::path file = url.substr(7);
        if (file.empty())
            throw std::runtime_error(
                "--cloud sqlite: needs a file, as in sqlite:/path/cloud.sqlite");
        auto store = std::make_unique<SqliteCloudStore>(queue, file, player_, deviceName(settings));
        services_ = std::make_unique<SqliteGameServices>(queue, *store);
        cloud_ = std::move(store);
    } else if (url.starts_with("redis://")) {
        const RedisAddress address = parseRedisUrl(url);
        auto store = std::make_unique<RedisCloudStore>(
            queue, address, player_, deviceName(settings), redisPasswordFromEnvironment());
        services_ = std::make_unique<RedisGameServices>(queue, *store);
        cloud_ = std::move(store);
    } else {
        throw std::runtime_error("--cloud must be sqlite:PATH, redis://HOST:PORT or off, not \"" +
                                 url + "\"");
    }
    session.world().setCloud(cloud_.get());
    session.world().setServices(services_.get());
    installLeaderboardWindow(session.world());
}

CloudConnection::~CloudConnection() {
    // No thread of the back ends may post into the world's queue once the session is gone.
    session_->world().setCloud(nullptr);
    session_->world().setServices(nullptr);
    services_.reset();
    cloud_.reset();
}

bool CloudConnection::settle() {
    if (!cloud_) return true;
    bool ok = true;
    for (int round = 0; round < 2; ++round) {
        ok = cloud_->waitIdle(kSettleTimeout) && ok;
        session_->step();
    }
    return ok;
}

CloudCommand addCloudCommand(CLI::App& app) {
    CloudCommand c;
    c.command =
        app.add_subcommand("cloud", "See and repair the cloud copy of the player's records");
    c.status = c.command->add_subcommand(
        "status", "List the levels whose cloud copy differs or waits to be merged");
    c.push = c.command->add_subcommand("push", "Upload every record the player has changed");
    c.pull = c.command->add_subcommand(
        "pull", "Receive the waiting cloud copies and merge them, as the download does");
    c.command->require_subcommand(1, 1);
    return c;
}

int runCloudCommand(const CloudCommand& command, const CloudOptions& options,
                    const std::string& dataDir, const std::string& profileDir) {
    auto settings = openProfileStore(profileDir);
    const std::filesystem::path profile = settings->file().parent_path();
    const auto data = findDataDir(dataDir);
    const GameConfig config = loadGameConfig(data / "settings.json");
    GameSession session(data, settings.get());
    CloudConnection connection(options, config.cloudBackend, *settings, profile, session);
    if (!connection.enabled()) {
        std::cerr << "hexmachina cloud: cloud sync is off\n";
        return 2;
    }
    session.step();  // the data manager's first frame: records, then the cloud is initialised
    const bool reached = connection.settle();
    DataManager& dm = session.dataManager();
    if (*command.push) {
        dm.CloudUpload();
    } else if (*command.pull) {
        int waiting = 0;
        for (int n = 1; n <= kLevelCount; ++n)
            waiting += settings->getInt(cloudArrivalFlagKey(n), 0) == 1;
        dm.CloudDownload();
        std::cout << "merged " << waiting << " level" << (waiting == 1 ? "" : "s") << "\n";
    }
    const bool sent = connection.settle();
    settings->save();
    if (*command.status) {
        std::cout << "cloud: " << connection.cloud()->describe() << "\n";
        const auto rows = cloudStatus(*settings, *connection.cloud());
        for (const CloudLevelStatus& row : rows) {
            const auto best = [](const std::string& record) {
                const ParsedRecord p = parseLevelRecord(record);
                return p.record.best == kNoScore ? std::string("-") : std::to_string(p.record.best);
            };
            std::cout << "level " << row.level << ": local best " << best(row.local)
                      << ", cloud best " << (row.cloud ? best(*row.cloud) : std::string("none"))
                      << (row.waiting ? ", waits to be merged" : "")
                      << (row.differs ? ", differs" : "")
                      << (row.notUploaded ? ", not uploaded" : "") << "\n";
        }
        if (rows.empty()) std::cout << "every record is in sync\n";
    }
    if (!reached || !sent) {
        std::cerr << "hexmachina cloud: the cloud store did not answer in time ("
                  << connection.cloud()->describe() << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace hm
