#include "scene/level_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace hm {
namespace {

using nlohmann::json;

// Reports problems as "file:line: message". nlohmann keeps no positions for values, so the
// line is that of the first mention of the key in question.
struct Reporter {
    const std::string& text;
    const std::string& file;

    int lineOfOffset(std::size_t offset) const {
        offset = std::min(offset, text.size());
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    }
    int lineOfKey(const std::string& key) const {
        const auto at = text.find("\"" + key + "\"");
        return at == std::string::npos ? 1 : lineOfOffset(at);
    }
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw LevelFileError(file + ":" + std::to_string(line) + ": " + message);
    }
    [[noreturn]] void failAt(const std::string& key, const std::string& message) const {
        fail(lineOfKey(key), message);
    }
};

int readInt(const json& obj, const char* key, const Reporter& r, std::optional<int> fallback,
            int lo, int hi) {
    if (!obj.contains(key)) {
        if (fallback) return *fallback;
        r.fail(1, std::string("missing field \"") + key + "\"");
    }
    const json& v = obj.at(key);
    if (!v.is_number_integer()) r.failAt(key, std::string("field \"") + key + "\" must be a whole number");
    const auto n = v.get<long long>();
    if (n < lo || n > hi)
        r.failAt(key, std::string("field \"") + key + "\" must be between " + std::to_string(lo) +
                          " and " + std::to_string(hi));
    return static_cast<int>(n);
}

std::string readText(const json& obj, const char* key, const Reporter& r) {
    if (!obj.contains(key)) return {};
    const json& v = obj.at(key);
    if (!v.is_string()) r.failAt(key, std::string("field \"") + key + "\" must be a text");
    return v.get<std::string>();
}

LevelCell readCell(const json& v, const char* key, const Reporter& r) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        r.failAt(key, std::string("\"") + key + "\" holds a cell that is not [column, row] with whole numbers");
    const auto k = v[0].get<long long>(), j = v[1].get<long long>();
    if (k < -50 || k > 50 || j < -50 || j > 50)
        r.failAt(key, std::string("\"") + key + "\" holds a cell far outside the board");
    return {static_cast<int>(k), static_cast<int>(j)};
}

std::vector<LevelCell> readCells(const json& obj, const char* key, const Reporter& r) {
    std::vector<LevelCell> out;
    if (!obj.contains(key)) return out;
    const json& v = obj.at(key);
    if (!v.is_array()) r.failAt(key, std::string("field \"") + key + "\" must be a list of cells");
    for (const auto& c : v) out.push_back(readCell(c, key, r));
    return out;
}

std::vector<PatternMarker> readMarkers(const json& obj, const char* key, const Reporter& r) {
    std::vector<PatternMarker> out;
    if (!obj.contains(key)) return out;
    const json& v = obj.at(key);
    if (!v.is_array()) r.failAt(key, std::string("field \"") + key + "\" must be a list");
    for (const auto& m : v) {
        if (!m.is_object() || !m.contains("cell"))
            r.failAt(key, std::string("each entry of \"") + key + "\" needs a \"cell\"");
        PatternMarker pm;
        pm.cell = readCell(m.at("cell"), key, r);
        if (m.contains("sides")) {
            const json& s = m.at("sides");
            if (!s.is_array()) r.failAt(key, "\"sides\" must be a list of side numbers 1 to 6");
            for (const auto& side : s) {
                if (!side.is_number_integer() || side.get<long long>() < 1 || side.get<long long>() > 6)
                    r.failAt(key, "\"sides\" must be a list of side numbers 1 to 6");
                pm.pattern[static_cast<std::size_t>(side.get<int>() - 1)] = true;
            }
        }
        out.push_back(pm);
    }
    return out;
}

}  // namespace

LevelDescription parseLevelFile(const std::string& text, const std::string& fileName) {
    const Reporter r{text, fileName};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        r.fail(r.lineOfOffset(e.byte > 0 ? e.byte - 1 : 0),
               "not valid JSON (" + std::string(e.what()).substr(std::string(e.what()).find(':') + 2) + ")");
    }
    if (!doc.is_object()) r.fail(1, "a level file holds one JSON object");

    LevelDescription d;
    d.version = readInt(doc, "version", r, std::nullopt, 1, 1000);
    if (d.version != 1) r.failAt("version", "format version " + std::to_string(d.version) + " is not known (this game reads 1)");
    d.level = readInt(doc, "level", r, std::nullopt, 1, 121);
    d.title = readText(doc, "title", r);
    d.LUnits = readInt(doc, "LUnits", r, std::nullopt, 0, 1000);
    d.unlock = readInt(doc, "unlock", r, 0, 0, 121);
    if (doc.contains("palette")) {
        const json& p = doc.at("palette");
        if (!p.is_object()) r.failAt("palette", "\"palette\" must map module kinds to true or false");
        bool* flags[] = {&d.PushPull, &d.Mover, &d.Switcher, &d.Rotator, &d.Spinner, &d.Combiner};
        const char* names[] = {"PushPull", "Mover", "Switcher", "Rotator", "Spinner", "Combiner"};
        for (auto it = p.begin(); it != p.end(); ++it) {
            const auto* at = std::find_if(std::begin(names), std::end(names),
                                          [&](const char* n) { return it.key() == n; });
            if (at == std::end(names)) r.failAt(it.key(), "unknown module kind \"" + it.key() + "\" in \"palette\"");
            if (!it.value().is_boolean()) r.failAt(it.key(), "palette entry \"" + it.key() + "\" must be true or false");
            *flags[at - std::begin(names)] = it.value().get<bool>();
        }
    }
    d.cells = readCells(doc, "cells", r);
    d.blocked = readCells(doc, "blocked", r);
    d.generators = readMarkers(doc, "generators", r);
    d.collectors = readMarkers(doc, "collectors", r);
    if (d.collectors.empty() || d.collectors.size() > 3)
        r.failAt("collectors", "a level needs one to three collectors");
    if (d.generators.empty()) r.failAt("generators", "a level needs at least one generator");

    // Generators and collectors stand on cells of their own; every other position holds one
    // thing only.
    std::set<std::pair<int, int>> taken;
    auto claim = [&](LevelCell c, const char* key) {
        if (!taken.insert({c.k, c.j}).second)
            r.failAt(key, "cell [" + std::to_string(c.k) + ", " + std::to_string(c.j) + "] is listed twice");
    };
    for (auto c : d.cells) claim(c, "cells");
    for (auto c : d.blocked) claim(c, "blocked");
    std::set<std::pair<int, int>> ends;
    for (auto& g : d.generators)
        if (!ends.insert({g.cell.k, g.cell.j}).second || taken.count({g.cell.k, g.cell.j}))
            r.failAt("generators", "generator cell [" + std::to_string(g.cell.k) + ", " + std::to_string(g.cell.j) + "] is already used");
    for (auto& c : d.collectors)
        if (!ends.insert({c.cell.k, c.cell.j}).second || taken.count({c.cell.k, c.cell.j}))
            r.failAt("collectors", "collector cell [" + std::to_string(c.cell.k) + ", " + std::to_string(c.cell.j) + "] is already used");

    d.tutorial = readText(doc, "tutorial", r);
    if (doc.contains("tips")) {
        const json& t = doc.at("tips");
        if (!t.is_array()) r.failAt("tips", "\"tips\" must be a list of texts");
        for (const auto& tip : t) {
            if (!tip.is_string()) r.failAt("tips", "\"tips\" must be a list of texts");
            d.tips.push_back(tip.get<std::string>());
        }
    }
    if (!doc.contains("solutions") || !doc.at("solutions").is_array() || doc.at("solutions").empty())
        r.failAt("solutions", "a level needs at least one reference solution in \"solutions\"");
    for (const auto& s : doc.at("solutions")) {
        if (!s.is_object()) r.failAt("solutions", "each solution is an object with \"text\"");
        ReferenceSolution sol;
        sol.name = readText(s, "name", r);
        if (!s.contains("text") || !s.at("text").is_string())
            r.failAt("solutions", "each solution needs a \"text\" holding its solution string");
        sol.text = s.at("text").get<std::string>();
        if (s.contains("score")) sol.score = readInt(s, "score", r, std::nullopt, -1000, 1000);
        if (s.contains("expect")) {
            sol.expect = readText(s, "expect", r);
            if (sol.expect != "complete" && sol.expect != "error" && sol.expect != "timeout")
                r.failAt("expect", "\"expect\" must be \"complete\", \"error\" or \"timeout\"");
        }
        d.solutions.push_back(std::move(sol));
    }
    return d;
}

LevelDescription loadLevelFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LevelFileError(path.string() + ":1: cannot read the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseLevelFile(ss.str(), path.string());
}

std::filesystem::path levelFilePath(const std::filesystem::path& dataDir, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level-%03d.json", level);
    return dataDir / "levels" / name;
}

std::optional<int> levelNumberFromResourcePath(const std::string& resourcePath) {
    static const std::string prefix = "Levels/Level-";
    if (resourcePath.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string digits = resourcePath.substr(prefix.size());
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int n = std::stoi(digits);
    if (n < 1 || n > 121) return std::nullopt;
    return n;
}

std::filesystem::path findDataDir(const std::string& explicitDir) {
    namespace fs = std::filesystem;
    if (!explicitDir.empty()) return explicitDir;
    if (const char* env = std::getenv("HEXMACHINA_DATA"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate : {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"})
            if (fs::exists(candidate / "levels", ec)) return candidate;
    }
    return HEXMACHINA_SOURCE_DATA_DIR;
}

}  // namespace hm
