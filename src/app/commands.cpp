/*
 * Shared steps behind commands that work on levels and arrangements: finding and loading a level,
 * choosing the arrangement to run on it, testing whether a level file is the shipped one, and
 * formatting the progress table. Failures come back as one-line values or strings instead of being
 * printed, so the caller decides where they go. A caller loads the level first, since the choice
 * of arrangement and the shipped-file test both read the loaded description.
 */
#include "app/commands.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "persistence/level_record.hpp"
#include "persistence/progress.hpp"
#include "platform/read_limited.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {

// A file wins over a number when both are given; the data folder is looked up only for a number.
Expected<LevelDescription> loadLevel(const LevelSource& src) {
    if (!src.file.empty()) return loadLevelFile(src.file);
    if (!src.number) return Failure{"no level given"};
    const auto path = levelFilePath(findDataDir(src.dataDir), *src.number);
    // Checked before loading so that a number without a file gets a message naming that level.
    if (!std::filesystem::exists(path))
        return Failure{path.string() + ": there is no level file for level " +
                       std::to_string(*src.number)};
    return loadLevelFile(path);
}

// Sources are tried in order: text, file, first reference solution. Text that is given but empty
// still counts as given. A level without reference solutions yields an empty string, not a
// failure.
Expected<std::string> chooseSolution(const LevelDescription& level,
                                     const std::optional<std::string>& text,
                                     const std::string& file) {
    if (text) return *text;
    if (!file.empty()) {
        // The whole file, so that a blank line before the arrangement or a second one after it
        // is noticed instead of running something else than was meant.
        std::string content, problem;
        if (!readLimited(file, content, problem)) return Failure{file + ": " + problem};
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        // Trims both ends, then refuses any line break left inside: "\n AB \r\n" gives "AB", while
        // "A\n\nB" fails.
        std::size_t from = 0, to = content.size();
        while (from < to && blank(content[from])) ++from;
        while (to > from && blank(content[to - 1])) --to;
        const std::string solution = content.substr(from, to - from);
        if (solution.empty()) return Failure{file + ": the file holds no solution string"};
        if (solution.find_first_of("\r\n") != std::string::npos)
            return Failure{file +
                           ": the file holds more than one line; a solution string is one line"};
        return solution;
    }
    return level.solutions.empty() ? std::string() : level.solutions.front().text;
}

std::string foreignLevelProblem(const std::string& levelFile, const LevelDescription& level,
                                const std::string& dataDir) {
    const std::filesystem::path shipped = levelFilePath(findDataDir(dataDir), level.level);
    std::string given, own, problem;
    // A file that cannot be read, on either side, counts as foreign; the read error itself is
    // dropped.
    if (readLimited(levelFile, given, problem) && readLimited(shipped, own, problem) &&
        given == own)
        return {};
    return levelFile + " is not the shipped file of level " + std::to_string(level.level) + " (" +
           shipped.string() + ")";
}

std::string progressReport(const Progress& p, const SettingsStore& store, bool json) {
    // Looks up one level's stored record and tells which of its three versions hold an
    // arrangement; "E" and an empty string both count as none.
    auto versions = [&](int level) {
        const ParsedRecord r =
            parseLevelRecord(store.getString(levelRecordKey(level), kEmptyRecord));
        std::array<bool, 3> v{};
        for (std::size_t i = 0; i < 3; ++i)
            v[i] = r.record.versions[i] != "E" && !r.record.versions[i].empty();
        return v;
    };
    if (json) {
        nlohmann::json j;
        j["levels"] = nlohmann::json::array();
        for (const auto& l : p.levels) {
            const auto v = versions(l.level);
            j["levels"].push_back(
                {{"level", l.level},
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
        // With versions 1 and 3 filled the last column reads "A.C". The temporary string behind
        // c_str() lives until the call ends, so the pointer stays valid.
        std::snprintf(line, sizeof line, "%5d  %4s  %-8s  %-4s  %c%c%c\n", l.level,
                      l.best == kNoScore ? "-" : std::to_string(l.best).c_str(),
                      l.verified ? "yes" : "no", l.open ? "yes" : "no", v[0] ? 'A' : '.',
                      v[1] ? 'B' : '.', v[2] ? 'C' : '.');
        out << line;
    }
    out << "total " << p.total << ", solved " << p.solved << "\n";
    return out.str();
}

}  // namespace hm
