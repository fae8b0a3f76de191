/*
 * Reads a replay script and plays it against a game session through pointer and key events, then
 * reports the outcome as JSON. parseReplayScript turns the text into commands, or into one error
 * with its line number. runReplay takes the commands in order, resolves their targets to screen
 * points when they come up, sends input and steps the session frame by frame until the script ends
 * or something stops it. replayJson then reads the session's state, so it has to be called while
 * the session is still as the replay left it.
 */
#include "tools/replay.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "modules/flag.hpp"
#include "persistence/data_manager.hpp"
#include "platform/message_tap.hpp"
#include "platform/world.hpp"
#include "presentation/cam.hpp"
#include "scene/game_session.hpp"

namespace hm {
namespace {

// The tokens are views into the line, so they last only as long as the script text does. A blank
// line gives an empty list.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave nothing between start and i, and must not become an
        // empty token.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token has to be a number, so "1.5s" is refused. from_chars ignores the locale but does
// accept "inf" and "nan", which the isfinite test turns away. out is written only on success.
bool parseNumber(std::string_view t, float& out) {
    float v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Stricter than parseNumber: "12.0" stops at the dot and is refused, and a value too large for an
// int comes back as an error instead of wrapping.
bool parseInt(std::string_view t, int& out) {
    int v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
    out = v;
    return true;
}

// "A,B" as two numbers.
template <class T, class Parse>
bool parsePair(std::string_view t, T& a, T& b, Parse parse) {
    // Splits at the first comma only. With "1,2,3" the second half is "2,3", which the parser
    // refuses because it must use up its whole text. a may already be written when b fails.
    const std::size_t comma = t.find(',');
    if (comma == std::string_view::npos) return false;
    return parse(t.substr(0, comma), a) && parse(t.substr(comma + 1), b);
}

// Returns false so that a caller can store the reason and fail in one statement; why may be null.
bool fail(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return false;
}

bool startsWith(std::string_view t, std::string_view prefix) {
    // substr cuts the prefix length down to what t has, so a shorter t simply compares unequal.
    return t.substr(0, prefix.size()) == prefix;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "Ctrl+Shift+Z": modifiers in any order, then the key.
bool parseKey(std::string_view t, Key& key, KeyMods& mods, std::string* why) {
    mods = {};
    while (true) {
        // Each round takes one modifier off the front: "Ctrl+Shift+Z" becomes "Shift+Z", then "Z",
        // and with no plus left the rest is the key name.
        const std::size_t plus = t.find('+');
        if (plus == std::string_view::npos) break;
        const std::string_view mod = t.substr(0, plus);
        // The test that the flag is still unset sends a repeated modifier to the error branch.
        if (sameLetters(mod, "Ctrl") && !mods.ctrl) {
            mods.ctrl = true;
        } else if (sameLetters(mod, "Shift") && !mods.shift) {
            mods.shift = true;
        } else {
            return fail(why, "unknown modifier '" + std::string(mod.substr(0, 40)) +
                                 "' (Ctrl and Shift, each once)");
        }
        t.remove_prefix(plus + 1);
    }
    const std::optional<Key> k = keyFromName(t);
    if (!k) return fail(why, "unknown key '" + std::string(t.substr(0, 40)) + "'");
    key = *k;
    return true;
}

bool validShotName(std::string_view n) {
    // With no slashes allowed below and no dot in front, the name cannot point to another
    // directory or be "..".
    if (n.empty() || n.size() > kMaxShotName || n.front() == '.') return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// An empty result means success and cmd is filled in; otherwise the result is the error. The line
// must hold at least one token, which parseReplayScript makes sure of, because t[0] is read
// straight away.
std::optional<ReplayError> parseLine(std::string_view line, int number, ReplayCommand& cmd) {
    auto err = [&](std::string message) { return ReplayError{number, std::move(message)}; };
    const auto t = tokens(line);
    const std::string_view op = t[0];
    cmd.line = number;
    auto arity = [&](std::size_t least, std::size_t most) -> std::optional<ReplayError> {
        // The command word itself is not counted as an argument.
        const std::size_t n = t.size() - 1;
        if (n < least || n > most) {
            const std::string want = least == most
                                         ? std::to_string(least)
                                         : std::to_string(least) + " or " + std::to_string(most);
            return err("'" + std::string(op) + "' takes " + want + " argument" +
                       (most == 1 ? "" : "s") + ", found " + std::to_string(n));
        }
        return std::nullopt;
    };
    // The helpers from here on index t directly, so arity has to be checked before they are
    // called.
    auto target = [&](std::size_t i, ReplayTarget& out) -> std::optional<ReplayError> {
        std::string why;
        auto parsed = parseReplayTarget(t[i], &why);
        if (!parsed) return err(why);
        out = std::move(*parsed);
        return std::nullopt;
    };
    auto seconds = [&](std::size_t i, float max, float& out) -> std::optional<ReplayError> {
        // Both limits are allowed, and a wait of 0 is valid.
        if (!parseNumber(t[i], out) || out < 0 || out > max)
            return err("'" + std::string(t[i].substr(0, 40)) +
                       "' is not a number of seconds from 0 to " +
                       std::to_string(static_cast<int>(max)));
        return std::nullopt;
    };
    using Op = ReplayCommand::Op;
    if (op == "wait") {
        cmd.op = Op::Wait;
        if (auto e = arity(1, 1)) return e;
        return seconds(1, kMaxWaitSeconds, cmd.seconds);
    }
    if (op == "press" || op == "move" || op == "release" || op == "tap") {
        cmd.op = op == "press"     ? Op::Press
                 : op == "move"    ? Op::Move
                 : op == "release" ? Op::Release
                                   : Op::Tap;
        if (auto e = arity(1, 1)) return e;
        return target(1, cmd.a);
    }
    if (op == "drag") {
        cmd.op = Op::Drag;
        if (auto e = arity(2, 3)) return e;
        if (auto e = target(1, cmd.a)) return e;
        if (auto e = target(2, cmd.b)) return e;
        // The default goes in first; four tokens mean the command word, two targets and a time,
        // which then replaces it.
        cmd.seconds = kDefaultDragSeconds;
        if (t.size() == 4) return seconds(3, kMaxDragSeconds, cmd.seconds);
        return std::nullopt;
    }
    if (op == "key") {
        cmd.op = Op::Key;
        if (auto e = arity(1, 1)) return e;
        std::string why;
        if (!parseKey(t[1], cmd.key, cmd.mods, &why)) return err(why);
        return std::nullopt;
    }
    if (op == "shot") {
        cmd.op = Op::Shot;
        if (auto e = arity(1, 1)) return e;
        if (!validShotName(t[1]))
            return err("a shot name is 1 to " + std::to_string(kMaxShotName) +
                       " letters, digits, '_', '-' or '.', not starting with '.'");
        cmd.name = std::string(t[1]);
        return std::nullopt;
    }
    return err("unknown command '" + std::string(op.substr(0, 40)) +
               "' (wait, press, move, release, tap, drag, key, shot)");
}

}  // namespace

std::optional<ReplayTarget> parseReplayTarget(std::string_view t, std::string* why) {
    ReplayTarget out;
    // Messages quote at most 60 characters of a target, so a very long token cannot flood the
    // output.
    const std::string shown = std::string(t.substr(0, 60));
    auto bad = [&](const std::string& m) -> std::optional<ReplayTarget> {
        fail(why, "bad target '" + shown + "': " + m);
        return std::nullopt;
    };
    auto inRange = [](Vec2 p) {
        return std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate;
    };
    // These two forms must be tested before the plain '@' below, or "@order:3" would be taken as
    // an object named "order:3".
    if (startsWith(t, "@order:") || startsWith(t, "@level:")) {
        out.kind = t[1] == 'o' ? ReplayTarget::Kind::Order : ReplayTarget::Kind::Level;
        // Both prefixes are seven characters long, so one offset serves for either.
        if (!parseInt(t.substr(7), out.number) || out.number < 1 || out.number > 9999)
            return bad("the number must be a whole number from 1 to 9999");
        return out;
    }
    if (startsWith(t, "@")) {
        out.kind = ReplayTarget::Kind::Object;
        out.name = std::string(t.substr(1));
        if (out.name.empty()) return bad("no object name after '@'");
        return out;
    }
    if (startsWith(t, "cell:")) {
        out.kind = ReplayTarget::Kind::Cell;
        // Cell numbers may be negative; either one may run from -1000 to 1000.
        if (!parsePair(t.substr(5), out.k, out.j, parseInt) || std::abs(out.k) > 1000 ||
            std::abs(out.j) > 1000)
            return bad("a cell is two whole numbers K,J");
        return out;
    }
    if (startsWith(t, "world:") || startsWith(t, "screen:")) {
        const bool world = t[0] == 'w';
        out.kind = world ? ReplayTarget::Kind::World : ReplayTarget::Kind::Screen;
        // "world:" has six characters and "screen:" seven, hence the two offsets.
        if (!parsePair(t.substr(world ? 6 : 7), out.point.x, out.point.y, parseNumber) ||
            !inRange(out.point))
            return bad("a point is two numbers X,Y of at most 100000");
        return out;
    }
    return bad("a target is @NAME, @order:N, @level:N, cell:K,J, world:X,Y or screen:PX,PY");
}

// Stops at the first bad line and drops the commands read so far, so a script with an error never
// runs in part.
ParsedReplay parseReplayScript(std::string_view text) {
    ParsedReplay out;
    int number = 0;
    std::size_t start = 0;
    // start may equal the size once, for the empty piece after a final newline, and end + 1 then
    // takes it past the size. The last line needs no newline of its own.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // A '#' starts a comment wherever it stands, even inside a token, so an object name
        // containing one cannot be written in a script.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Strips the carriage return of a Windows line ending; on a line with a comment it has
        // already gone with the comment.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank and comment lines were counted above, so error numbers match the lines of the
        // file.
        if (tokens(line).empty()) continue;
        ReplayCommand cmd;
        if (auto e = parseLine(line, number, cmd)) {
            out.error = e;
            out.script.commands.clear();
            return out;
        }
        out.script.commands.push_back(std::move(cmd));
    }
    return out;
}

// Looks the target up in the scene as it is now, so the same target can give another point after
// the camera or the object has moved. Everything but a screen target goes through the camera.
std::optional<Vec2> resolveReplayTarget(World& world, const ReplayTarget& t, std::string* why) {
    Scene& scene = world.scene();
    const Camera& cam = world.camera();
    auto none = [&](std::string m) -> std::optional<Vec2> {
        fail(why, std::move(m));
        return std::nullopt;
    };
    switch (t.kind) {
        case ReplayTarget::Kind::Object: {
            GameObject* o = scene.find(t.name);
            if (!o) return none("no active object named '" + t.name.substr(0, 60) + "'");
            return cam.worldToScreen(o->position().xy());
        }
        case ReplayTarget::Kind::Order: {
            // Matches the Flag's counter, not the module's name, and takes the first module that
            // has the number.
            for (GameObject* u : scene.findAllWithTag(board::kTagUnit))
                if (const Flag* f = u->get<Flag>(); f && f->counter == t.number)
                    return cam.worldToScreen(u->position().xy());
            return none("no module with order number " + std::to_string(t.number));
        }
        case ReplayTarget::Kind::Level: {
            // The level buttons are named by their level numbers.
            const std::string name = std::to_string(t.number);
            for (GameObject* b : scene.findAllWithTag("LevelButton"))
                if (b->name() == name) return cam.worldToScreen(b->position().xy());
            return none("no level button of level " + name + " is shown");
        }
        case ReplayTarget::Kind::Cell:
            return cam.worldToScreen(board::latticeCentre(t.k, t.j));
        case ReplayTarget::Kind::World:
            return cam.worldToScreen(t.point);
        case ReplayTarget::Kind::Screen:
            return t.point;
    }
    return none("unknown target");
}

void HeadlessReplayInput::pointer(PointerEvent::Kind kind, Vec2 screen) {
    // The event is stamped with the world's current frame count, so it has to be sent before the
    // step that is meant to handle it. runReplay keeps to that order.
    host_->add({world_->frameCount(), kind, screen});
}

void HeadlessReplayInput::key(Key k, KeyMods mods) {
    host_->key(world_->frameCount(), k, mods);
}

// A command that cannot be carried out records an error with its line and ends the replay. Frames,
// shots and sounds gathered up to then are still returned.
ReplayResult runReplay(GameSession& session, ReplayInput& input, const ReplayScript& script,
                       const ReplayOptions& options) {
    ReplayResult result;
    World& world = session.world();
    // Listening starts before the first command, so sound messages from the first frame on are
    // caught.
    MessageTap tap(world.scene());
    int line = 0;
    // line is captured by reference, so the error carries the line of the command being run.
    auto stop = [&](std::string message) { result.error = ReplayError{line, std::move(message)}; };
    // One frame; false (with the reason kept) when the replay must end.
    auto step = [&]() {
        // Checked before stepping: with maxFrames at 100, the hundredth frame still runs and the
        // next is refused.
        if (result.frames >= options.maxFrames) {
            stop("the replay runs longer than " + std::to_string(options.maxFrames) + " frames");
            return false;
        }
        if (!session.step()) {
            stop("the game was closed");
            return false;
        }
        ++result.frames;
        return true;
    };
    auto frames = [](float seconds) {
        // Scripts count 60 frames to the second: 0.5 s is 30 frames, and 0.004 s rounds to none.
        return static_cast<long long>(std::lround(seconds * 60.0f));
    };
    auto resolve = [&](const ReplayTarget& t) {
        std::string why;
        auto p = resolveReplayTarget(world, t, &why);
        if (!p) {
            stop(why);
            return p;
        }
        // A player can touch only what is on the screen; a script that reaches past its edge
        // would pass where a player could not.
        const Camera& cam = world.camera();
        // The right and bottom edges are outside: on a screen 1920 wide, x = 1919.5 is accepted
        // and 1920 is not.
        if (p->x < 0 || p->y < 0 || p->x >= static_cast<float>(cam.screenWidth) ||
            p->y >= static_cast<float>(cam.screenHeight)) {
            stop("the target is off the screen, at " + std::to_string(std::lround(p->x)) + "," +
                 std::to_string(std::lround(p->y)) + " on " + std::to_string(cam.screenWidth) +
                 "x" + std::to_string(cam.screenHeight));
            return std::optional<Vec2>{};
        }
        return p;
    };
    using Op = ReplayCommand::Op;
    using K = PointerEvent::Kind;
    for (const ReplayCommand& c : script.commands) {
        line = c.line;
        bool ok = true;
        // A break in these cases leaves only the switch. What ends the replay is the test of
        // result.error after it, so a failing case must have called stop.
        switch (c.op) {
            case Op::Wait:
                for (long long i = frames(c.seconds); ok && i > 0; --i) ok = step();
                break;
            case Op::Press:
            case Op::Move:
            case Op::Release: {
                const auto p = resolve(c.a);
                if (!p) break;
                input.pointer(c.op == Op::Press ? K::Down : c.op == Op::Move ? K::Move : K::Up, *p);
                ok = step();
                break;
            }
            case Op::Tap: {
                // The point is looked up once, so the release lands where the press did even if
                // the object moves in the frame between them.
                const auto p = resolve(c.a);
                if (!p) break;
                input.pointer(K::Down, *p);
                if (!(ok = step())) break;
                input.pointer(K::Up, *p);
                ok = step();
                break;
            }
            case Op::Drag: {
                // Both ends are resolved before the pointer goes down, so a bad second target
                // cannot leave it held, and the end point is not affected by what the drag itself
                // moves. The second is skipped if the first fails, which keeps the first error.
                const auto from = resolve(c.a);
                const auto to = from ? resolve(c.b) : std::nullopt;
                if (!from || !to) break;
                input.pointer(K::Down, *from);
                ok = step();
                const long long n = frames(c.seconds);
                for (long long i = 1; ok && i <= n; ++i) {
                    // f runs from 1/n to 1: with 30 steps, step 15 is halfway and step 30 is at
                    // the target. When n is 0 the loop is skipped, so nothing is divided by zero
                    // and the drag is just a press and a release. In all a drag takes n + 2
                    // frames.
                    const float f = static_cast<float>(i) / static_cast<float>(n);
                    input.pointer(K::Move, *from + (*to - *from) * f);
                    ok = step();
                }
                if (!ok) break;
                input.pointer(K::Up, *to);
                ok = step();
                break;
            }
            case Op::Key:
                input.key(c.key, c.mods);
                ok = step();
                break;
            case Op::Shot: {
                // Without a writer or a directory the shot is passed over without an error, so the
                // same script runs with or without pictures. Taking a shot steps no frame.
                if (!options.shots || options.shotDir.empty()) break;
                const std::string path =
                    (std::filesystem::path(options.shotDir) / (c.name + ".png")).string();
                std::string error;
                if (!options.shots->write(world.scene(), world.camera(), path, &error)) {
                    stop("cannot write the shot " + path + ": " + error);
                    break;
                }
                result.shots.push_back(path);
                break;
            }
        }
        if (result.error) break;
    }
    // Collected after the loop, so a replay that stopped early still reports its sounds.
    for (const SentMessage& m : tap.sent())
        if (m.targetTag == board::kTagSoundManager) result.sounds.push_back(m.message);
    return result;
}

std::string viewName(const Camera& camera) {
    struct Band {
        const char* name;
        float y;
    };
    constexpr Band bands[] = {
        {"MainMenu", -80.4f}, {"LevelSelect", -50.4f}, {"Game", 10.6f}, {"Window", 41.0f}};
    // Picks the band whose height is nearest the camera's, so a camera on its way between two
    // views still gets a name. At y = -60, LevelSelect is 9.6 away and MainMenu 20.4, so the
    // answer is LevelSelect. An exact tie keeps the earlier entry.
    const Band* best = &bands[0];
    for (const Band& b : bands)
        if (std::abs(camera.position.y - b.y) < std::abs(camera.position.y - best->y)) best = &b;
    return best->name;
}

std::string currentViewName(World& world) {
    std::string band = viewName(world.camera());
    // Other bands are returned as they are. For a window, the steps below may find no camera
    // object, no Cam or no window, and the plain name "Window" is then the answer.
    if (band != "Window") return band;
    // A window names itself: the one the camera opened last.
    GameObject* cam = world.scene().findWithTag(board::kTagMainCamera);
    const Cam* c = cam ? cam->get<Cam>() : nullptr;
    GameObject* window = c ? world.scene().get(c->go) : nullptr;
    return window ? window->name() : band;
}

std::string replayJson(GameSession& session, const ReplayResult& result) {
    World& world = session.world();
    const RunState& run = runState(world);
    const int level = DataManager::currentLevel(world);
    // This JSON type sorts its keys, so the printed order is alphabetical, not the order of the
    // lines below.
    nlohmann::json j;
    j["view"] = currentViewName(world);
    // A level number of 0 or less is written as null.
    j["level"] = level > 0 ? nlohmann::json(level) : nlohmann::json(nullptr);
    j["board"] = session.dataManager().boardSolutionString();
    j["onTest"] = run.onTest;
    j["complete"] = run.complete;
    // This is the game run's own error state; a replay that ended early shows in "stopped"
    // instead, which is null when the script ran to its end.
    j["error"] = run.error;
    j["frames"] = result.frames;
    j["sounds"] = result.sounds;
    j["shots"] = result.shots;
    j["stopped"] = result.error ? nlohmann::json(result.error->text()) : nlohmann::json(nullptr);
    // Object names and solution strings come from data; never let a stray byte break the output.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace hm
