/*
 * Plays the whole game without a window from a script and reports the state it ends in. The size
 * and script are checked before a folder is created or a profile opened, so a mistake in them
 * leaves nothing behind. Records then come from memory, from the profile, or from the profile
 * beneath an overlay that keeps changes to itself. The session is built on that store, the cloud
 * is attached and allowed to catch up, the start screen is chosen, and the script runs. Results
 * are printed and pending uploads settled before the exit code is decided.
 */
#include "app/replay_command.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <variant>

#include "app/cloud_command.hpp"
#include "app/commands.hpp"
#include "app/option_checks.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/headless/recording_audio_device.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "scene/palette.hpp"
#include "tools/replay.hpp"

namespace hm {
namespace {

// The screen sides a replay may play on.
constexpr int kMinScreenSide = 16;
constexpr int kMaxScreenSide = 4096;
// One MiB, 1048576 bytes; a script of exactly this size is still accepted.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

class PngShots : public ShotWriter {
  public:
    bool write(const Scene& scene, const Camera& camera, const std::string& path,
               std::string* error) override {
        // The picture takes its size from the camera, so a shot matches the screen the script is
        // played on.
        return renderToPng(scene, camera, camera.screenWidth, camera.screenHeight, path, error,
                           palette::kBackground);
    }
};

// The player's records as they stand, with every change kept in memory only: a level from a file
// that is not the game's own is played against the real records without its results being
// stored as the shipped level's.
class ReadOnlyOverlay final : public SettingsStore {
  public:
    // Only a reference is kept, so the base store must outlive the overlay.
    explicit ReadOnlyOverlay(const SettingsStore& base) : base_(base) {}
    bool hasKey(std::string_view key) const override {
        // An entry in changes_ decides alone, and the base is asked only when there is none. A key
        // deleted here has an entry without a value, so it counts as absent even if the base still
        // holds it.
        const auto it = changes_.find(key);
        return it != changes_.end() ? it->second.has_value() : base_.hasKey(key);
    }
    std::optional<long long> getInt(std::string_view key) const override {
        const auto it = changes_.find(key);
        if (it == changes_.end()) return base_.getInt(key);
        if (!it->second) return std::nullopt;
        // A key changed to a string here has no integer value, even if the base holds a number
        // under it: the newer entry hides the older one whatever its type.
        if (const auto* n = std::get_if<long long>(&*it->second)) return *n;
        return std::nullopt;
    }
    std::optional<std::string> getString(std::string_view key) const override {
        const auto it = changes_.find(key);
        if (it == changes_.end()) return base_.getString(key);
        if (!it->second) return std::nullopt;
        if (const auto* t = std::get_if<std::string>(&*it->second)) return *t;
        return std::nullopt;
    }
    void setInt(std::string_view key, long long value) override {
        changes_[std::string(key)] = value;
    }
    void setString(std::string_view key, std::string_view value) override {
        changes_[std::string(key)] = std::string(value);
    }
    // Deleting stores an empty entry instead of erasing the key. If the base holds 3 under a key,
    // erasing the entry would make that 3 visible again.
    void deleteKey(std::string_view key) override { changes_[std::string(key)] = std::nullopt; }
    bool save() override { return true; }  // kept for this replay only, by design

  private:
    const SettingsStore& base_;
    // A missing entry means unchanged, an empty optional means deleted, and a variant holds the
    // new value with its type. The transparent std::less<> lets find take a string_view without
    // building a string.
    std::map<std::string, std::optional<std::variant<long long, std::string>>, std::less<>>
        changes_;
};

// Returns the exit code as well as printing, so a failing step can leave the command in one
// statement.
int bad(const std::string& why) {
    std::cerr << "hexmachina replay: " << why << "\n";
    return kExitBad;
}

}  // namespace

// The options are bound by reference, so the object passed in must live until parsing is over and
// the command has run.
CLI::App* addReplayCommand(CLI::App& app, ReplayCommandOptions& o) {
    CLI::App* replay = app.add_subcommand(
        "replay", "Play the game headless from a script of taps, drags and keys");
    replay->add_option("SCRIPT", o.script, "The script, one command a line")->required();
    auto* level = replay
                      ->add_option("--level", o.level,
                                   "Start on this level's board, as its level button opens it")
                      ->check(wholeNumberBetween(1, kLevelCount));
    replay->add_option("--level-file", o.levelFile, "Start on the level of this file")
        ->check(nonEmptyText())
        ->excludes(level);
    replay->add_option("--shots", o.shots, "Folder for the pictures of 'shot NAME'");
    replay->add_flag("--json", o.json, "Print the end state as one JSON object");
    replay->add_option("--audio-out", o.audioOut, "Write what the mixer played to this WAV file");
    // The limits appear here only as help text; runReplayCommand does the parsing and refuses a
    // side outside them.
    replay->add_option("--size", o.size,
                       "The screen as WIDTHxHEIGHT (default 540x960, the phone shape the layout "
                       "is made for), each side from " +
                           std::to_string(kMinScreenSide) + " to " +
                           std::to_string(kMaxScreenSide));
    return replay;
}

int runReplayCommand(const ReplayCommandOptions& o, const GlobalOptions& global) {
    const std::string& dataDir = global.dataDir;
    const std::string& profileDir = global.profileDir;
    // Everything from here on runs inside the try block, so a standard exception from loading or
    // playing ends as a message and the exit code for bad input.
    try {
        std::string sizeError;
        const auto screen = parsePixelSize(o.size, kMinScreenSide, kMaxScreenSide, sizeError);
        if (!screen) return bad(sizeError);
        const int width = screen->width, height = screen->height;
        std::ifstream in(o.script, std::ios::binary);
        if (!in) return bad("cannot read " + o.script);
        // The buffer is one byte larger than the limit, which tells a full-sized script from one
        // that is too long without reading the rest: 1048577 bytes read means too large.
        std::string text(kMaxScriptBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A shorter file sets the stream's fail state, which is expected here; gcount still gives
        // the bytes read, and the resize cuts off the unused zeros.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) return bad(o.script + " is larger than 1 MiB");
        const ParsedReplay parsed = parseReplayScript(text);
        if (parsed.error) return bad(o.script + ": " + parsed.error->text());

        if (!o.shots.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(o.shots, ec);
            if (ec) return bad("cannot create " + o.shots + ": " + ec.message());
        }
        std::optional<LevelDescription> fileLevel;
        if (!o.levelFile.empty())
            fileLevel = loadLevel({std::nullopt, o.levelFile, dataDir}).value();
        std::unique_ptr<SettingsStore> store;
        // A non-owning pointer that keeps the SQLite type after ownership moves into store,
        // because the cloud connection is built on that type. It stays null when the records live
        // in memory.
        SqliteSettingsStore* profile = nullptr;
        if (profileDir.empty()) {
            store = std::make_unique<MemorySettingsStore>();
        } else {
            std::unique_ptr<SqliteSettingsStore> opened =
                SqliteSettingsStore::openProfile(profileDir).value();
            profile = opened.get();
            store = std::move(opened);
        }
        std::unique_ptr<SettingsStore> overlay;
        // The overlay is needed only when a level file meets real records. If the file is found to
        // be the game's own level, the reason is empty and results are stored in the profile as
        // usual.
        if (fileLevel && !profileDir.empty()) {
            if (const std::string foreign = foreignLevelProblem(o.levelFile, *fileLevel, dataDir);
                !foreign.empty()) {
                std::cerr << "hexmachina replay: " << foreign
                          << "; the player's records are read but "
                          << "nothing of this replay is stored\n";
                overlay = std::make_unique<ReadOnlyOverlay>(*store);
            }
        }
        std::unique_ptr<RecordingAudioDevice> audio;
        if (!o.audioOut.empty()) audio = std::make_unique<RecordingAudioDevice>();
        // The session gets raw pointers, so the stores and the audio device are declared before
        // it: locals are destroyed in reverse order, and the session goes before what it uses. The
        // cloud connection is declared later still and goes first.
        GameSession session(findDataDir(dataDir), overlay ? overlay.get() : store.get(),
                            audio.get());
        // What is kept in memory only is not shared either.
        std::unique_ptr<CloudConnection> cloud;
        if (profile && !overlay)
            cloud = std::make_unique<CloudConnection>(global, *profile, session);
        session.step();  // the data manager's first frame sets up the records
        // A replay runs faster than the clock the cloud polls by: what other instances left in
        // the cloud is let in before the first scripted frame, as a player would find it.
        if (cloud && cloud->cloud() && !cloud->cloud()->waitIdle(std::chrono::seconds(10)))
            std::cerr << "hexmachina replay: the cloud store did not answer in time\n";
        if (o.level || !o.levelFile.empty()) {
            int number = o.level.value_or(0);
            if (!o.levelFile.empty()) {
                const LevelDescription& level = *fileLevel;
                // The loaded level has to be provided before it is opened, because opening goes by
                // number alone. The number comes from the file's own level field, not from the
                // command line.
                session.provideLevel(level);
                number = level.level;
            }
            if (auto opened = session.openLevelWithTutorial(number); !opened)
                return bad(opened.error());
        } else {
            session.showMainMenu();
        }
        // This is the one place where the requested size takes effect; the shots later read their
        // dimensions from this camera.
        fitCamera(session.world().camera(), width, height);

        HeadlessReplayInput input(session.headless(), session.world());
        PngShots shots;
        ReplayOptions options;
        options.shotDir = o.shots;
        options.shots = &shots;
        // A script error is held in the result rather than returned at once. The end state is
        // still printed, the cloud settled and the WAV file written, which shows how far the
        // script came.
        const ReplayResult result = runReplay(session, input, parsed.script, options);
        if (o.json) {
            std::cout << replayJson(session, result) << "\n";
        } else {
            std::cout << "replay: " << result.frames << " frames, view "
                      << viewName(session.world().camera()) << ", board \""
                      << session.dataManager().boardSolutionString() << "\"\n";
        }
        // The records the replay saved reach the cloud before the program ends.
        if (cloud && !cloud->settle())
            std::cerr << "hexmachina replay: the cloud store did not answer in time\n";
        // Without --audio-out the device is null and nothing is saved. A failed save returns
        // before the script's error is looked at, so if both fail, only the WAV problem is
        // reported.
        if (std::string why; audio && !audio->saveWav(o.audioOut, &why))
            return bad("cannot write " + o.audioOut + ": " + why);
        if (result.error) return bad(o.script + ": " + result.error->text());
        return kExitOk;
    } catch (const std::exception& e) {
        return bad(e.what());
    }
}

Subcommand addReplaySubcommand(CLI::App& app) {
    auto options = std::make_shared<ReplayCommandOptions>();
    CLI::App* parser = addReplayCommand(app, *options);
    // The last callback reads the options when it is called, not now: --shots is still empty until
    // the command line has been parsed. Both lambdas share ownership of the options, which keeps
    // the parser's references valid.
    return {parser,
            [options](const GlobalOptions& global) { return runReplayCommand(*options, global); },
            [options] { return !options->shots.empty(); }};
}

}  // namespace hm
