#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/run_state.hpp"
#include "scene/game_session.hpp"

namespace hm {

enum class RunSpeed { Play, Fast };

struct RunOutcome {
    int level = 0;
    std::string result;  // "complete", "error" or "timeout"
    std::optional<int> score;
    long long frames = 0;
    double gameSeconds = 0;
    std::vector<int> collected;  // blocks accepted per collector, in collector order
    int modules = 0;
    int skipped = 0;
    ErrorReport error;
};

// Opens the level with the arrangement as version A, starts it and steps fixed frames until
// the level is complete, the run fails or the game-time limit passes.
RunOutcome runLevel(GameSession& session, const LevelDescription& level,
                    const std::string& solution, RunSpeed speed = RunSpeed::Play,
                    double maxSeconds = 600);

// Steps an already started run; what runLevel does after pressing play.
RunOutcome finishRun(GameSession& session, double maxSeconds);

std::string outcomeJson(const RunOutcome& o);
std::string outcomeLine(const RunOutcome& o);

}  // namespace hm
