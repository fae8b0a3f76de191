#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"

namespace hm {

class GameSession;
class Scene;
class World;
struct Camera;

// A replay script drives the whole game with pointer and key input on fixed frames. One
// command a line, "#" starts a comment:
//
//   wait SECONDS                 let the game run
//   press T / move T / release T the pointer goes down, moves, comes up (one frame each)
//   tap T                        press, one frame, release
//   drag T1 T2 [SECONDS]         press at T1, move to T2 over SECONDS (0.3), release at T2
//   key NAME                     one key press, e.g. "key Space", "key Ctrl+Shift+Z"
//   shot NAME                    a picture of the screen as DIR/NAME.png
//
// Targets: @NAME (the centre of the active object of that name), @order:N (the module with
// order number N), @level:N (the level button of level N), cell:K,J (lattice column K, row J),
// world:X,Y, screen:PX,PY. Every target is resolved when its command starts, so both ends of a
// drag are where they were before the press, and one that lies off the screen stops the replay.
struct ReplayTarget {
    enum class Kind { Object, Order, Level, Cell, World, Screen };
    Kind kind = Kind::World;
    std::string name;  // Object
    int number = 0;    // Order, Level
    int k = 0, j = 0;  // Cell
    Vec2 point{};      // World, Screen
};

struct ReplayCommand {
    enum class Op { Wait, Press, Move, Release, Tap, Drag, Key, Shot };
    Op op = Op::Wait;
    int line = 0;
    float seconds = 0;  // Wait, Drag
    ReplayTarget a, b;  // b: the end of a drag
    Key key = Key::Return;
    KeyMods mods;
    std::string name;  // Shot
};

// Why a replay stopped: the line of the script (1 for the first) and what was wrong with it.
struct ReplayError {
    int line = 0;
    std::string message;
    std::string text() const { return "line " + std::to_string(line) + ": " + message; }
};

struct ReplayScript {
    std::vector<ReplayCommand> commands;
};

struct ParsedReplay {
    ReplayScript script;
    std::optional<ReplayError> error;  // the first bad line; the script is then unusable
};

// Upper bounds that keep a script's numbers sane.
inline constexpr float kMaxWaitSeconds = 3600;
inline constexpr float kMaxDragSeconds = 60;
inline constexpr float kDefaultDragSeconds = 0.3f;
inline constexpr float kMaxCoordinate = 100000;
inline constexpr std::size_t kMaxShotName = 64;

// Reads a script. Never throws; stops at the first malformed line and names it.
ParsedReplay parseReplayScript(std::string_view text);
// One target as written; nothing (and *why) when it is malformed.
std::optional<ReplayTarget> parseReplayTarget(std::string_view text, std::string* why = nullptr);

// Where the target is now, in screen pixels of the world's camera; nothing (and *why) when it
// is not there (no such active object, no module with that number, ...).
std::optional<Vec2> resolveReplayTarget(World& world, const ReplayTarget& target,
                                        std::string* why = nullptr);

// Where the replay's input goes: into the headless host's script, or (in tests) into a window.
class ReplayInput {
  public:
    virtual ~ReplayInput() = default;
    // Applied on the next frame stepped.
    virtual void pointer(PointerEvent::Kind kind, Vec2 screen) = 0;
    virtual void key(Key key, KeyMods mods) = 0;
};

class HeadlessReplayInput : public ReplayInput {
  public:
    HeadlessReplayInput(HeadlessHost& host, World& world) : host_(&host), world_(&world) {}
    void pointer(PointerEvent::Kind kind, Vec2 screen) override;
    void key(Key key, KeyMods mods) override;

  private:
    HeadlessHost* host_;
    World* world_;
};

// Writes pictures for "shot"; the program draws them with the off-screen renderer.
class ShotWriter {
  public:
    virtual ~ShotWriter() = default;
    virtual bool write(const Scene& scene, const Camera& camera, const std::string& path,
                       std::string* error) = 0;
};

struct ReplayOptions {
    // "shot" writes DIR/NAME.png; without a folder or a writer shots are left out.
    std::string shotDir;
    ShotWriter* shots = nullptr;
    // No script runs longer than this (one hour of game frames by default).
    long long maxFrames = 60LL * 60 * 60;
};

struct ReplayResult {
    std::optional<ReplayError> error;
    long long frames = 0;             // frames stepped by the script
    std::vector<std::string> sounds;  // sound requests, in the order made
    std::vector<std::string> shots;   // files written
};

// Plays a script on a session through its host, one command after another, from the frame the
// session is at.
ReplayResult runReplay(GameSession& session, ReplayInput& input, const ReplayScript& script,
                       const ReplayOptions& options = {});

// The band the camera shows: "MainMenu", "LevelSelect", "Game" or "Window".
std::string viewName(const Camera& camera);

// The view as the player sees it: the band's name, or on the windows band the open window's
// name ("Options", "PushPullTip", ...).
std::string currentViewName(World& world);

// The end state as one JSON object: view, level, board, onTest, complete, error (the run's
// error state), frames, sounds, shots, and stopped (why the script stopped early, or null).
std::string replayJson(GameSession& session, const ReplayResult& result);

}  // namespace hm
