#include "app/commands.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "persistence/level_record.hpp"
#include "persistence/progress.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {

Expected<LevelDescription> loadLevel(const LevelSource& src) {
    if (!src.file.empty()) return loadLevelFile(src.file);
    if (!src.number) return Failure{"no level given"};
    const auto path = levelFilePath(findDataDir(src.dataDir), *src.number);
    if (!std::filesystem::exists(path))
        return Failure{path.string() + ":1: there is no level file for level " + std::to_string(*src.number)};
    return loadLevelFile(path);
}

Expected<std::string> chooseSolution(const LevelDescription& level, const std::optional<std::string>& text,
                                     const std::string& file) {
    if (text) return *text;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return Failure{file + ": cannot read the solution file"};
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        return line;
    }
    return level.solutions.empty() ? std::string() : level.solutions.front().text;
}

std::string progressReport(const Progress& p, const SettingsStore& store, bool json) {
    auto versions = [&](int level) {
        const ParsedRecord r = parseLevelRecord(store.getString(levelRecordKey(level), kEmptyRecord));
        std::array<bool, 3> v{};
        for (std::size_t i = 0; i < 3; ++i) v[i] = r.record.versions[i] != "E" && !r.record.versions[i].empty();
        return v;
    };
    if (json) {
        nlohmann::json j;
        j["levels"] = nlohmann::json::array();
        for (const auto& l : p.levels) {
            const auto v = versions(l.level);
            j["levels"].push_back({{"level", l.level},
                                   {"best", l.best == kNoScore ? nlohmann::json(nullptr) : nlohmann::json(l.best)},
                                   {"verified", l.verified},
                                   {"open", l.open},
                                   {"versions", {v[0], v[1], v[2]}}});
        }
        j["total"] = p.total;
        j["solved"] = p.solved;
        return j.dump() + "\n";
    }
    std::ostringstream out;
    out << "level  best  verified  open  versions\n";
    for (const auto& l : p.levels) {
        const auto v = versions(l.level);
        char line[96];
        std::snprintf(line, sizeof line, "%5d  %4s  %-8s  %-4s  %c%c%c\n", l.level,
                      l.best == kNoScore ? "-" : std::to_string(l.best).c_str(), l.verified ? "yes" : "no",
                      l.open ? "yes" : "no", v[0] ? 'A' : '.', v[1] ? 'B' : '.', v[2] ? 'C' : '.');
        out << line;
    }
    out << "total " << p.total << ", solved " << p.solved << "\n";
    return out.str();
}

}  // namespace hm
