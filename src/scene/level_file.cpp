#include "scene/level_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "persistence/level_record.hpp"

namespace hm {
namespace {

using nlohmann::json;

// Reports problems as "file:line: message". nlohmann keeps no positions for values, so the
// line is found in the text: the first mention of the key in question or, while one element of
// a top-level list is read, the key's mention within that element.
struct Reporter {
    const std::string& text;
    const std::string& file;
    const char* list = nullptr;  // the top-level list whose element is being read
    std::size_t index = 0;       // which element

    Reporter at(const char* l, std::size_t i) const { return Reporter{text, file, l, i}; }

    // Where element i of the list starts, or npos.
    std::size_t elementOffset(std::size_t wanted) const {
        std::size_t i = text.find("\"" + std::string(list) + "\"");
        if (i != std::string::npos) i = text.find('[', i);
        if (i == std::string::npos) return i;
        int depth = 0;
        bool inString = false, atStart = false;
        std::size_t count = 0;
        for (; i < text.size(); ++i) {
            const char ch = text[i];
            if (inString) {
                if (ch == '\\') ++i;
                else if (ch == '"') inString = false;
                continue;
            }
            if (atStart && ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
                if (count++ == wanted) return i;
                atStart = false;
            }
            if (ch == '"') inString = true;
            else if (ch == '[' || ch == '{') {
                if (++depth == 1) atStart = true;
            } else if (ch == ']' || ch == '}') {
                if (--depth == 0) break;
            } else if (ch == ',' && depth == 1) {
                atStart = true;
            }
        }
        return std::string::npos;
    }

    int lineOfOffset(std::size_t offset) const {
        offset = std::min(offset, text.size());
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    }
    int lineOfKey(const std::string& key) const {
        if (list) {
            const std::size_t start = elementOffset(index);
            if (start != std::string::npos) {
                const std::size_t next = elementOffset(index + 1);
                const auto inner = key == list ? std::string::npos : text.find("\"" + key + "\"", start);
                return lineOfOffset(inner < next ? inner : start);
            }
        }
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

LevelCell readCell(const json& v, const char* key, const Reporter& r, const char* lineKey = nullptr) {
    if (!lineKey) lineKey = key;
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        r.failAt(lineKey, std::string("\"") + key + "\" holds a cell that is not [column, row] with whole numbers");
    const auto k = v[0].get<long long>(), j = v[1].get<long long>();
    if (k < -50 || k > 50 || j < -50 || j > 50)
        r.failAt(lineKey, std::string("\"") + key + "\" holds a cell far outside the board");
    return {static_cast<int>(k), static_cast<int>(j)};
}

std::vector<LevelCell> readCells(const json& obj, const char* key, const Reporter& r) {
    std::vector<LevelCell> out;
    if (!obj.contains(key)) return out;
    const json& v = obj.at(key);
    if (!v.is_array()) r.failAt(key, std::string("field \"") + key + "\" must be a list of cells");
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(readCell(v[i], key, r.at(key, i)));
    return out;
}

std::vector<PatternMarker> readMarkers(const json& obj, const char* key, const Reporter& r) {
    std::vector<PatternMarker> out;
    if (!obj.contains(key)) return out;
    const json& v = obj.at(key);
    if (!v.is_array()) r.failAt(key, std::string("field \"") + key + "\" must be a list");
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& m = v[i];
        const Reporter er = r.at(key, i);
        if (!m.is_object() || !m.contains("cell"))
            er.failAt(key, std::string("each entry of \"") + key + "\" needs a \"cell\"");
        PatternMarker pm;
        pm.cell = readCell(m.at("cell"), key, er, "cell");
        if (m.contains("sides")) {
            const json& s = m.at("sides");
            if (!s.is_array()) er.failAt("sides", "\"sides\" must be a list of side numbers 1 to 6");
            for (const auto& side : s) {
                if (!side.is_number_integer() || side.get<long long>() < 1 || side.get<long long>() > 6)
                    er.failAt("sides", "\"sides\" must be a list of side numbers 1 to 6");
                pm.pattern[static_cast<std::size_t>(side.get<int>() - 1)] = true;
            }
        }
        out.push_back(pm);
    }
    return out;
}

}  // namespace

// The parser reports the first problem by throwing LevelFileError; it never leaves this file.
static LevelDescription parseLevelText(const std::string& text, const std::string& fileName) {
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
    d.level = readInt(doc, "level", r, std::nullopt, 1, kLevelCount);
    d.title = readText(doc, "title", r);
    d.LUnits = readInt(doc, "LUnits", r, std::nullopt, 0, 1000);
    d.unlock = readInt(doc, "unlock", r, 0, 0, kLevelCount);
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
    auto claim = [&](LevelCell c, const char* key, std::size_t i) {
        if (!taken.insert({c.k, c.j}).second)
            r.at(key, i).failAt(key, "cell [" + std::to_string(c.k) + ", " + std::to_string(c.j) + "] is listed twice");
    };
    for (std::size_t i = 0; i < d.cells.size(); ++i) claim(d.cells[i], "cells", i);
    for (std::size_t i = 0; i < d.blocked.size(); ++i) claim(d.blocked[i], "blocked", i);
    std::set<std::pair<int, int>> ends;
    for (std::size_t i = 0; i < d.generators.size(); ++i) {
        const LevelCell g = d.generators[i].cell;
        if (!ends.insert({g.k, g.j}).second || taken.count({g.k, g.j}))
            r.at("generators", i).failAt("cell", "generator cell [" + std::to_string(g.k) + ", " + std::to_string(g.j) + "] is already used");
    }
    for (std::size_t i = 0; i < d.collectors.size(); ++i) {
        const LevelCell c = d.collectors[i].cell;
        if (!ends.insert({c.k, c.j}).second || taken.count({c.k, c.j}))
            r.at("collectors", i).failAt("cell", "collector cell [" + std::to_string(c.k) + ", " + std::to_string(c.j) + "] is already used");
    }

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
    for (std::size_t i = 0; i < doc.at("solutions").size(); ++i) {
        const json& s = doc.at("solutions")[i];
        const Reporter sr = r.at("solutions", i);
        if (!s.is_object()) sr.failAt("solutions", "each solution is an object with \"text\"");
        ReferenceSolution sol;
        sol.name = readText(s, "name", sr);
        if (!s.contains("text") || !s.at("text").is_string())
            sr.failAt(s.contains("text") ? "text" : "solutions", "each solution needs a \"text\" holding its solution string");
        sol.text = s.at("text").get<std::string>();
        if (s.contains("score")) sol.score = readInt(s, "score", sr, std::nullopt, -1000, 1000);
        if (s.contains("expect")) {
            sol.expect = readText(s, "expect", sr);
            if (sol.expect != "complete" && sol.expect != "error" && sol.expect != "timeout")
                sr.failAt("expect", "\"expect\" must be \"complete\", \"error\" or \"timeout\"");
        }
        d.solutions.push_back(std::move(sol));
    }
    return d;
}

Expected<LevelDescription> parseLevelFile(const std::string& text, const std::string& fileName) {
    try {
        return parseLevelText(text, fileName);
    } catch (const LevelFileError& e) {
        return Failure{e.what()};
    }
}

Expected<LevelDescription> loadLevelFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{path.string() + ":1: cannot read the file"};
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
    if (n < 1 || n > kLevelCount) return std::nullopt;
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
