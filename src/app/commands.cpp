#include "app/commands.hpp"

#include <fstream>
#include <sstream>

namespace hm {

LevelDescription loadLevel(const LevelSource& src) {
    if (!src.file.empty()) return loadLevelFile(src.file);
    if (!src.number) throw LevelFileError("no level given");
    const auto path = levelFilePath(findDataDir(src.dataDir), *src.number);
    if (!std::filesystem::exists(path))
        throw LevelFileError(path.string() + ":1: there is no level file for level " + std::to_string(*src.number));
    return loadLevelFile(path);
}

std::string chooseSolution(const LevelDescription& level, const std::optional<std::string>& text,
                           const std::string& file) {
    if (text) return *text;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error(file + ": cannot read the solution file");
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        return line;
    }
    return level.solutions.empty() ? std::string() : level.solutions.front().text;
}

std::vector<VerifyRow> verifyLevel(const LevelDescription& level, const std::string& dataDir) {
    std::vector<VerifyRow> rows;
    for (const auto& sol : level.solutions) {
        GameSession session(findDataDir(dataDir));
        VerifyRow row;
        row.level = level.level;
        row.name = sol.name;
        row.expected = sol.expect;
        row.expectedScore = sol.score;
        // A lesson arrangement that never finishes is given a minute and a half of game time.
        row.outcome = runLevel(session, level, sol.text, RunSpeed::Play, sol.expect == "timeout" ? 90 : 600);
        row.ok = row.outcome.result == sol.expect && row.outcome.skipped == 0 &&
                 (!sol.score || row.outcome.score == sol.score);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace hm
