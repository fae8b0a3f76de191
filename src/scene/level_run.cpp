#include "scene/level_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "board/board_names.hpp"
#include "cargo/collector.hpp"
#include "goals/level_units.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/solution_string.hpp"

namespace hm {

RunOutcome finishRun(GameSession& session, double maxSeconds) {
    World& w = session.world();
    RunState& rs = runState(w);
    const long long startFrame = w.frameCount();
    const double startTime = w.time().time();
    RunOutcome o;
    o.level = session.level() ? session.level()->level : 0;
    o.modules = static_cast<int>(session.scene().countWithTag(board::kTagUnit));
    o.skipped = session.dataManager().lastSkipped;
    // The budget left when the level completes is the score, as the results panel counts it.
    while (true) {
        if (rs.complete) {
            o.result = "complete";
            o.score = session.levelUnits().currentUnits;
            break;
        }
        if (rs.error) {
            o.result = "error";
            o.error = rs.firstError;
            o.error.frame -= startFrame;
            break;
        }
        if (w.time().time() - startTime >= maxSeconds) {
            o.result = "timeout";
            break;
        }
        // Skip ahead no further than the frame at which the time limit would be checked true;
        // two frames short of it, so that rounding in the clock can never carry a skip past it.
        const double add = static_cast<double>(GameSession::kFrame) * w.time().timeScale();
        const double left = maxSeconds - (w.time().time() - startTime);
        const int limit =
            add > 0 ? static_cast<int>(std::min(4096.0, std::floor(left / add) - 2.0)) : 0;
        if (limit > 0 && session.fastForward(limit) > 0) continue;
        session.step();
    }
    // The run ends with the world exactly as stepping every frame would have left it.
    session.scene().catchUpVisuals();
    o.frames = w.frameCount() - startFrame;
    o.gameSeconds = w.time().time() - startTime;
    for (auto* c : session.scene().findAllWithTag(board::kTagCollector))
        if (auto* col = c->get<Collector>()) o.collected.push_back(col->accepted);
    return o;
}

RunOutcome runLevel(GameSession& session, const LevelDescription& level,
                    const std::string& solution, RunSpeed speed, double maxSeconds) {
    // A run left over from before is stopped and reset first, as leaving a level does.
    if (session.logic().init) {
        session.send("Stop");
        for (int i = 0; i < 600 && session.logic().stop; ++i) session.step();
    }
    runState(session.world()) = RunState{};
    session.openLevel(level, solution);
    session.step();  // the builder's second pass: generators emit, outlines close
    session.send(speed == RunSpeed::Fast ? "SpeedPlay" : "Play");
    return finishRun(session, maxSeconds);
}

std::string outcomeJson(const RunOutcome& o) {
    nlohmann::json j;
    j["level"] = o.level;
    j["result"] = o.result;
    j["score"] = o.score ? nlohmann::json(*o.score) : nlohmann::json(nullptr);
    j["frames"] = o.frames;
    j["gameSeconds"] = std::round(o.gameSeconds * 1000.0) / 1000.0;
    j["collected"] = o.collected;
    j["modules"] = o.modules;
    j["skipped"] = o.skipped;
    if (o.result == "error") {
        j["error"] = {{"reporter", o.error.reporter},
                      {"reporterTag", o.error.reporterTag},
                      {"other", o.error.other.empty() ? nlohmann::json(nullptr)
                                                      : nlohmann::json(o.error.other)},
                      {"otherTag", o.error.otherTag.empty() ? nlohmann::json(nullptr)
                                                            : nlohmann::json(o.error.otherTag)},
                      {"reason", o.error.reason},
                      {"x", std::round(static_cast<double>(o.error.where.x) * 100.0) / 100.0},
                      {"y", std::round(static_cast<double>(o.error.where.y) * 100.0) / 100.0},
                      {"frame", o.error.frame}};
    }
    return j.dump();
}

std::string outcomeLine(const RunOutcome& o) {
    // A collector's bar is full after six blocks; each collector is named as its label shows it.
    constexpr int kBlocksToFill = 6;
    std::string collected;
    for (std::size_t i = 0; i < o.collected.size(); ++i)
        collected += (i ? ", C" : "C") + std::to_string(i + 1) + " " +
                     std::to_string(o.collected[i]) + "/" + std::to_string(kBlocksToFill);
    if (collected.empty()) collected = "nothing";
    // Game time adds up frame by frame in floats; hundredths are all a person needs.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", o.gameSeconds);
    std::string secondsText = seconds;
    while (secondsText.back() == '0') secondsText.pop_back();
    if (secondsText.back() == '.') secondsText.pop_back();
    std::string line = "level " + std::to_string(o.level) + ": " + o.result;
    if (o.score) line += ", score " + std::to_string(*o.score);
    line += " after " + std::to_string(o.frames) + " frames (" + secondsText +
            " s of game time); collected " + collected + "; " + std::to_string(o.modules) +
            " modules";
    if (o.skipped) line += ", " + std::to_string(o.skipped) + " entries skipped";
    if (o.result == "error") {
        line += "; " + o.error.reason + ": " + o.error.reporter +
                (o.error.other.empty() ? "" : " met " + o.error.other) + " at (" +
                formatStoredFloat(o.error.where.x) + ", " + formatStoredFloat(o.error.where.y) +
                ") in frame " + std::to_string(o.error.frame);
    }
    return line;
}

}  // namespace hm
