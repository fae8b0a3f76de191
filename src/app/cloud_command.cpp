/*
 * Ties a game session to a cloud back end picked by a URL, and runs the status, push and pull
 * subcommands over that connection. The command line comes first, then the game config or the
 * profile's settings, in deciding the back end and the player. The connection owns the store and
 * the services built on it, and lends the session's world plain pointers to both. A subcommand
 * opens the profile, builds the session and then the connection, steps once, settles, acts,
 * settles again and saves.
 */
#include "app/cloud_command.hpp"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "app/commands.hpp"
#include "app/subcommand.hpp"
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

// Given to each wait, not to a whole command: settle() waits twice and a command settles twice, so
// a silent store can use it up four times, 40 seconds in all.
constexpr auto kSettleTimeout = std::chrono::seconds(10);
constexpr const char* kPlayerKey = "playerName";
constexpr const char* kDeviceKey = "cloudDevice";

std::string loginName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The call returns 0 with a null result when the user has no entry, so both are tested. The
    // name points into the buffer and is copied into the returned string before the buffer goes.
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
    // 32 hex digits of 4 bits each give 128 random bits, so two profiles will practically never
    // share a name.
    for (int i = 0; i < 32; ++i) name += kHex[random() % 16];
    settings.setString(kDeviceKey, name);
    settings.save();
    return name;
}

}  // namespace

// CLI11 keeps references to these fields and fills them while parsing, so the options must outlive
// the parse. A field left empty means the option was not given, and the fallbacks apply.
void addCloudOptions(CLI::App& app, GlobalOptions& options) {
    app.add_option(
        "--cloud", options.cloud,
        "Cloud sync: sqlite:PATH, redis://HOST:PORT or off (default: a file beside the progress)");
    app.add_option("--player", options.player,
                   "The player whose cloud records and leaderboard entry are used");
}

// A name given as an option is used but not stored here, so it leaves the profile's own player
// name alone.
std::string choosePlayer(const std::string& option, const SettingsStore& settings) {
    if (!option.empty()) return option;
    if (auto stored = settings.getString(kPlayerKey); stored && !stored->empty()) return *stored;
    return loginName();
}

CloudConnection::CloudConnection(const GlobalOptions& options, SqliteSettingsStore& settings,
                                 GameSession& session)
    : session_(&session) {
    const std::filesystem::path profileDir = settings.file().parent_path();
    const std::string configured =
        loadGameConfig(session.dataDir() / "settings.json").value().cloudBackend;
    std::string url = options.cloud.empty() ? configured : options.cloud;
    if (url.empty() || url == "local")
        url = "sqlite:" + (profileDir / SqliteCloudStore::kFileName).string();
    // Leaves before a player is checked or a device name is made; both pointers stay null, which
    // settle() and the destructor accept.
    if (url == "off") return;
    player_ = choosePlayer(options.player, settings);
    if (!isValidPlayerId(player_))
        throw std::runtime_error(
            "the player name \"" + player_ +
            "\" cannot be used for the cloud: use 1 to 64 letters, digits, '_', '.' or '-'");
    MainThreadQueue& queue = session.world().mainThread();
    if (url.starts_with("sqlite:")) {
        // Seven is the length of the prefix: sqlite:/tmp/a.sqlite gives /tmp/a.sqlite.
        const std::filesystem::path file = url.substr(7);
        if (file.empty())
            throw std::runtime_error(
                "--cloud sqlite: needs a file, as in sqlite:/path/cloud.sqlite");
        auto store = std::make_unique<SqliteCloudStore>(queue, file, player_, deviceName(settings));
        // The services need the concrete store, so they are made before it moves into the member.
        // The move hands over the pointer only; the store stays at its address and the reference
        // holds.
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
    // Reached only once both objects exist, so a throw above leaves the world with no pointer to a
    // half-made connection.
    session.world().setCloud(cloud_.get());
    session.world().setServices(services_.get());
    installLeaderboardWindow(session.world());
}

CloudConnection::~CloudConnection() {
    // No thread of the back ends may post into the world's queue once the session is gone.
    session_->world().setCloud(nullptr);
    session_->world().setServices(nullptr);
    // The services were built on a reference to the store, so they go first.
    services_.reset();
    cloud_.reset();
}

bool CloudConnection::settle() {
    if (!cloud_) return true;
    bool ok = true;
    // The step lets the session act on what has arrived, which may start new requests; the second
    // round waits for those. The wait stands left of the && so that it runs even after the first
    // one timed out.
    for (int round = 0; round < 2; ++round) {
        ok = cloud_->waitIdle(kSettleTimeout) && ok;
        session_->step();
    }
    return ok;
}

namespace {

enum class CloudAction { Status, Push, Pull };

int runCloudCommand(CloudAction action, const GlobalOptions& global) {
    // Declaration order matters: the connection's destructor still uses the session, and the
    // session holds the settings pointer, so they must be destroyed in reverse.
    std::unique_ptr<SqliteSettingsStore> settings =
        SqliteSettingsStore::openProfile(global.profileDir).value();
    GameSession session(findDataDir(global.dataDir), settings.get());
    CloudConnection connection(global, *settings, session);
    if (!connection.enabled()) {
        std::cerr << "hexmachina cloud: cloud sync is off\n";
        return kExitBad;
    }
    session.step();  // the data manager's first frame: records, then the cloud is initialised
    // A timeout does not stop the command: the action still runs and the settings are saved, and
    // only the exit code at the end tells.
    const bool reached = connection.settle();
    DataManager& dm = session.dataManager();
    if (action == CloudAction::Push) {
        dm.CloudUpload();
    } else if (action == CloudAction::Pull) {
        // Counts the arrival flags standing before the download, so the printed figure is what was
        // waiting, not a result reported by the merge.
        int waiting = 0;
        for (int n = 1; n <= kLevelCount; ++n)
            waiting += settings->getInt(cloudArrivalFlagKey(n), 0) == 1;
        dm.CloudDownload();
        std::cout << "merged " << waiting << " level" << (waiting == 1 ? "" : "s") << "\n";
    }
    const bool sent = connection.settle();
    settings->save();
    if (action == CloudAction::Status) {
        std::cout << "cloud: " << connection.cloud()->describe() << "\n";
        const auto rows = cloudStatus(*settings, *connection.cloud());
        // A dash means a record without a best score, while "none" means no cloud copy at all.
        const auto best = [](const std::string& record) {
            const ParsedRecord p = parseLevelRecord(record);
            return p.record.best == kNoScore ? std::string("-") : std::to_string(p.record.best);
        };
        for (const CloudLevelStatus& row : rows) {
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
        return kExitIncomplete;
    }
    return kExitOk;
}

}  // namespace

Subcommand addCloudCommand(CLI::App& app) {
    CLI::App* cloud =
        app.add_subcommand("cloud", "See and repair the cloud copy of the player's records");
    // Shared because the parse callbacks write it and the runner reads it after this function has
    // returned.
    auto action = std::make_shared<CloudAction>(CloudAction::Status);
    cloud
        ->add_subcommand("status", "List the levels whose cloud copy differs or waits to be merged")
        ->callback([action] { *action = CloudAction::Status; });
    cloud->add_subcommand("push", "Upload every record the player has changed")->callback([action] {
        *action = CloudAction::Push;
    });
    cloud
        ->add_subcommand("pull",
                         "Receive the waiting cloud copies and merge them, as the download does")
        ->callback([action] { *action = CloudAction::Pull; });
    cloud->require_subcommand(1, 1);
    return {cloud,
            [action](const GlobalOptions& global) { return runCloudCommand(*action, global); },
            nullptr};
}

}  // namespace hm
