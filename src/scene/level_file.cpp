/*
 * Turns the JSON text of a level into a LevelDescription, or into a message that names the file
 * and line of the first problem. The text is size-checked, parsed into a document and then read
 * field by field, each value being checked for type and range before it is stored. Checks that
 * compare fields, such as cells used twice or hints off the board, run after the fields they
 * depend on. Problems travel as LevelFileError exceptions inside and become a Failure at
 * parseLevelFile. The rest supplies the fixed names tutorials may use and finds level files and
 * the data folder.
 */
#include "scene/level_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "persistence/level_record.hpp"
#include "persistence/solution_string.hpp"
#include "platform/read_limited.hpp"

namespace hm {
namespace {

using nlohmann::json;

// The library's message without its "[json.exception.x.y] " tag and its own "at line L, column C"
// (the file and line go in front), kept to one short line: a bad number may be a megabyte long.
std::string libraryProblem(const json::exception& e) {
    std::string m = e.what();
    if (const auto tag = m.find("] ");
        m.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
        m.erase(0, tag + 2);
    // This test works only once the tag is gone, since it looks at the start of the text. Other
    // kinds of message have no position and keep their wording.
    if (m.rfind("parse error", 0) == 0) {
        if (const auto colon = m.find(": "); colon != std::string::npos) m.erase(0, colon + 2);
    }
    // Line breaks and tabs become spaces, so that the report stays on one line even when the
    // library quotes the input.
    for (char& ch : m)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    constexpr std::size_t kMax = 120;
    if (m.size() > kMax) m = m.substr(0, kMax) + "...";
    return m;
}

// Builds the document like json::parse, but keeps where the reading stopped for every kind of
// failure: json::parse throws out_of_range (a number such as 1e400) without any position.
struct PositionedDomParser : nlohmann::detail::json_sax_dom_parser<json> {
    // With false the base class records an error instead of throwing, so parsing ends by returning
    // false and the caller can read failedAt and problem.
    explicit PositionedDomParser(json& root) : json_sax_dom_parser(root, false) {}
    std::size_t failedAt = 0;
    std::string problem;
    // This hides the base class's function of the same name. sax_parse is a template on the
    // handler's type, so it calls this one without any virtual function; it must therefore be
    // given a pointer to this type, not to the base.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        failedAt = position;
        problem = libraryProblem(ex);
        return json_sax_dom_parser::parse_error(position, token, ex);
    }
};

// Reports problems as "file:line: message". nlohmann keeps no positions for values, so the
// line is found in the text: the first mention of the key in question or, while one element of
// a top-level list is read, the key's mention within that element.
struct Reporter {
    // Text and file name are held by reference, so a Reporter must not outlive them. Copies made
    // by at() share the same text and cost little.
    const std::string& text;
    const std::string& file;
    const char* list = nullptr;  // the top-level list whose element is being read
    std::size_t index = 0;       // which element

    // Gives a reporter narrowed to one element, leaving this one as it is. The list name is kept
    // as a bare pointer, so it must stay alive as long as the copy.
    Reporter at(const char* l, std::size_t i) const { return Reporter{text, file, l, i}; }

    // Where element i of the list starts, or npos.
    std::size_t elementOffset(std::size_t wanted) const {
        // Finds the key in quotes, then the bracket that opens its list, and walks on from there
        // counting nesting. In "cells": [[0,1],[2,3]] the outer bracket makes depth 1, and element
        // 1 is the bracket after the comma at depth 1; the commas inside the cells are at depth 2
        // and do not count.
        std::size_t i = text.find("\"" + std::string(list) + "\"");
        if (i != std::string::npos) i = text.find('[', i);
        if (i == std::string::npos) return i;
        int depth = 0;
        bool inString = false, atStart = false;
        std::size_t count = 0;
        for (; i < text.size(); ++i) {
            const char ch = text[i];
            // Brackets and commas inside a string are text, not structure. A backslash also skips
            // the character after it, so an escaped quote does not end the string.
            if (inString) {
                if (ch == '\\')
                    ++i;
                else if (ch == '"')
                    inString = false;
                continue;
            }
            // atStart is set after the opening bracket or a comma at depth 1, so the first
            // character that is not white space begins an element. This must come before the
            // bracket handling below, which would otherwise raise the depth without counting an
            // element that is itself a list or an object.
            if (atStart && ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
                if (count++ == wanted) return i;
                atStart = false;
            }
            if (ch == '"')
                inString = true;
            else if (ch == '[' || ch == '{') {
                if (++depth == 1) atStart = true;
            } else if (ch == ']' || ch == '}') {
                // Depth 0 means the list has closed, so the wanted element does not exist;
                // lineOfKey relies on this npos when it asks for the element after the last.
                if (--depth == 0) break;
            } else if (ch == ',' && depth == 1) {
                atStart = true;
            }
        }
        return std::string::npos;
    }

    int lineOfOffset(std::size_t offset) const {
        offset = std::min(offset, text.size());
        return 1 + static_cast<int>(
                       std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    }
    int lineOfKey(const std::string& key) const {
        if (list) {
            const std::size_t start = elementOffset(index);
            if (start != std::string::npos) {
                // The next element's start is the limit for the search. A key found beyond it
                // belongs to a later element, so the line of this element's own start is given
                // instead; the same happens when the key is the list's own name or is not found.
                const std::size_t next = elementOffset(index + 1);
                const auto inner =
                    key == list ? std::string::npos : text.find("\"" + key + "\"", start);
                return lineOfOffset(inner < next ? inner : start);
            }
        }
        const auto at = text.find("\"" + key + "\"");
        return at == std::string::npos ? 1 : lineOfOffset(at);
    }
    // Since this never returns, the readers can go on after a failed check as if the value were
    // good.
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw LevelFileError(file + ":" + std::to_string(line) + ": " + message);
    }
    [[noreturn]] void failAt(const std::string& key, const std::string& message) const {
        fail(lineOfKey(key), message);
    }
};

// A whole number as a signed value. Numbers above the signed range arrive unsigned and would wrap
// into small or negative ones; they become the largest signed value, which every range refuses.
long long whole(const json& v) {
    // An unsigned value of 2^63 or more is capped here; a plain conversion to long long could turn
    // 2^64 - 1 into -1, which a range that admits -1 would accept.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    return v.get<long long>();
}

// The bounds are inclusive and are tested on the 64-bit value, before it is narrowed to int. A
// fallback makes the field optional and is returned without a range check.
int readInt(const json& obj, const char* key, const Reporter& r, std::optional<int> fallback,
            int lo, int hi) {
    if (!obj.contains(key)) {
        if (fallback) return *fallback;
        r.fail(1, std::string("missing field \"") + key + "\"");
    }
    const json& v = obj.at(key);
    // A number written with a fraction, even 3.0, is stored as floating point and refused here.
    if (!v.is_number_integer())
        r.failAt(key, std::string("field \"") + key + "\" must be a whole number");
    const long long n = whole(v);
    if (n < lo || n > hi)
        r.failAt(key, std::string("field \"") + key + "\" must be between " + std::to_string(lo) +
                          " and " + std::to_string(hi));
    return static_cast<int>(n);
}

// An optional text: a missing field and an empty one give the same result, so callers that must
// tell them apart check contains() themselves.
std::string readText(const json& obj, const char* key, const Reporter& r) {
    if (!obj.contains(key)) return {};
    const json& v = obj.at(key);
    if (!v.is_string()) r.failAt(key, std::string("field \"") + key + "\" must be a text");
    return v.get<std::string>();
}

// The key is the name used in the message and lineKey the one searched for in the text. They
// differ for markers, where the message names the list but the line should be that of the entry's
// "cell".
LevelCell readCell(const json& v, const char* key, const Reporter& r,
                   const char* lineKey = nullptr) {
    if (!lineKey) lineKey = key;
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        r.failAt(lineKey, std::string("\"") + key +
                              "\" holds a cell that is not [column, row] with whole numbers");
    // Column first, then row, so [3, -2] becomes k 3 and j -2. The limits -50 and 50 are
    // themselves accepted, and testing before the cast keeps huge numbers from wrapping into a
    // small cell.
    const long long k = whole(v[0]), j = whole(v[1]);
    if (k < -50 || k > 50 || j < -50 || j > 50)
        r.failAt(lineKey, std::string("\"") + key + "\" holds a cell far outside the board");
    return {static_cast<int>(k), static_cast<int>(j)};
}

// A missing list reads as an empty one, and the file's order is kept. Each cell gets a reporter of
// its own, so that a bad one is reported at its own line, not at the line where the list begins.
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
        // Here the key is the list's own name, so lineOfKey gives the line where this entry
        // starts.
        if (!m.is_object() || !m.contains("cell"))
            er.failAt(key, std::string("each entry of \"") + key + "\" needs a \"cell\"");
        PatternMarker pm;
        pm.cell = readCell(m.at("cell"), key, er, "cell");
        if (m.contains("sides")) {
            const json& s = m.at("sides");
            if (!s.is_array())
                er.failAt("sides", "\"sides\" must be a list of side numbers 1 to 6");
            for (const auto& side : s) {
                if (!side.is_number_integer() || whole(side) < 1 || whole(side) > 6)
                    er.failAt("sides", "\"sides\" must be a list of side numbers 1 to 6");
                // Sides are numbered from 1 and the pattern from 0, so side 6 sets pattern[5]. The
                // range check above keeps the index in bounds; naming a side twice just sets the
                // same flag again.
                pm.pattern[static_cast<std::size_t>(side.get<int>() - 1)] = true;
            }
        }
        out.push_back(pm);
    }
    return out;
}

bool known(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string cellText(LevelCell c) {
    return "[" + std::to_string(c.k) + ", " + std::to_string(c.j) + "]";
}

// The anchors, the tutorial's area and the hints. They describe where a tutorial script points
// and what it locks, so each must land on the board it belongs to: anchors and the area on free
// cells (a locked or expected cell is one a module could stand on), hint cells on any cell of the
// board, hint controls among the controls the scripts know.
// A caption is one line under a hint; longer would run off the board.
constexpr std::size_t kMaxCaption = 48;

// Must run after the cells, generators, collectors and tutorial name are in d, because everything
// here is checked against them.
void readTutorialBoard(const json& doc, const Reporter& r, LevelDescription& d) {
    std::set<std::pair<int, int>> freeCells, boardCells;
    for (LevelCell c : d.cells) freeCells.insert({c.k, c.j});
    // The board cells are the free cells plus those of the generators and collectors. Blocked
    // cells are in neither set, so no anchor, area cell or hint may name one.
    boardCells = freeCells;
    for (const auto& g : d.generators) boardCells.insert({g.cell.k, g.cell.j});
    for (const auto& c : d.collectors) boardCells.insert({c.cell.k, c.cell.j});
    const bool any =
        doc.contains("anchors") || doc.contains("tutorialArea") || doc.contains("hints");
    if (any && d.tutorial.empty()) {
        // Several of the three may be present; the report names the first in this order.
        const char* key = doc.contains("anchors")        ? "anchors"
                          : doc.contains("tutorialArea") ? "tutorialArea"
                                                         : "hints";
        r.failAt(key, std::string("\"") + key +
                          "\" belongs to a tutorial, but the level names no \"tutorial\"");
    }

    if (doc.contains("anchors")) {
        const json& a = doc.at("anchors");
        if (!a.is_object())
            r.failAt("anchors", "\"anchors\" must map \"marker1\" ... \"marker7\" to cells");
        // JSON objects are read in key order, so marker1 comes first whatever the file's order.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& key = it.key();
            int number = 0;
            // Exactly "marker" and one digit from 1 to 7, so "marker3" gives 3 while "marker03"
            // and "marker8" leave 0, which stands for an unknown anchor.
            if (key.size() == 7 && key.rfind("marker", 0) == 0 && key[6] >= '1' && key[6] <= '7')
                number = key[6] - '0';
            if (number == 0)
                r.failAt(key,
                         "unknown anchor \"" + key + "\" (anchors are \"marker1\" to \"marker7\")");
            const LevelCell c = readCell(it.value(), key.c_str(), r);
            if (!freeCells.count({c.k, c.j}))
                r.failAt(key, "anchor \"" + key + "\" is at " + cellText(c) +
                                  ", which is not a free cell of the board");
            d.anchors.push_back({number, c});
        }
    }

    d.tutorialArea = readCells(doc, "tutorialArea", r);
    // The area is read as a whole first and checked afterwards, with the index kept so that the
    // report can name the line of the cell at fault.
    for (std::size_t i = 0; i < d.tutorialArea.size(); ++i) {
        const LevelCell c = d.tutorialArea[i];
        if (!freeCells.count({c.k, c.j}))
            r.at("tutorialArea", i)
                .failAt("tutorialArea", "\"tutorialArea\" holds " + cellText(c) +
                                            ", which is not a free cell of the board");
    }

    if (doc.contains("hints")) {
        const json& h = doc.at("hints");
        if (!h.is_object())
            r.failAt("hints", "\"hints\" must map hint names to cells or control names");
        for (auto it = h.begin(); it != h.end(); ++it) {
            const std::string& key = it.key();
            if (!known(tutorialHintNames(), key)) r.failAt(key, "unknown hint \"" + key + "\"");
            TutorialHint hint;
            hint.name = key;
            // A hint with a caption is an object: {"cell": [k, j] or "control": NAME,
            // "caption": TEXT}.
            const json* where = &it.value();
            // The short form gives the cell or control name directly. For the object form, where
            // is moved to the inner value, so that both forms share the checks further down.
            if (where->is_object()) {
                const json& h2 = *where;
                for (auto f = h2.begin(); f != h2.end(); ++f)
                    if (f.key() != "cell" && f.key() != "control" && f.key() != "caption")
                        r.failAt(key, "hint \"" + key + "\" has an unknown field \"" + f.key() +
                                          "\" (it takes \"cell\" or \"control\", and \"caption\")");
                // Equal answers mean that both are present or neither is, and either case is
                // refused.
                if (h2.contains("cell") == h2.contains("control"))
                    r.failAt(key, "hint \"" + key + "\" needs one of \"cell\" and \"control\"");
                if (h2.contains("caption")) {
                    if (!h2.at("caption").is_string())
                        r.failAt(key, "the caption of hint \"" + key + "\" must be a text");
                    hint.caption = h2.at("caption").get<std::string>();
                    // A caption of exactly kMaxCaption passes.
                    if (hint.caption.size() > kMaxCaption)
                        r.failAt(key, "the caption of hint \"" + key + "\" is longer than " +
                                          std::to_string(kMaxCaption) + " characters");
                }
                where = h2.contains("cell") ? &h2.at("cell") : &h2.at("control");
                // The code below chooses by the type of the value alone. Without these two checks
                // a "control" holding [1, 2] would be accepted as a cell, and a "cell" holding a
                // name as a control.
                if (h2.contains("control") && !where->is_string())
                    r.failAt(key, "the control of hint \"" + key + "\" must be a control name");
                if (h2.contains("cell") && !where->is_array())
                    r.failAt(key, "the cell of hint \"" + key + "\" must be [column, row]");
            }
            if (where->is_string()) {
                hint.control = where->get<std::string>();
                if (!known(tutorialControlNames(), hint.control))
                    r.failAt(key, "hint \"" + key + "\" points at \"" + hint.control +
                                      "\", which is no control a tutorial knows");
            } else if (where->is_array()) {
                // A cell must pass the general range check before it is looked up on the board, so
                // a wildly wrong one is reported as far outside and a near miss as not on the
                // board.
                hint.cell = readCell(*where, key.c_str(), r);
                if (!boardCells.count({hint.cell->k, hint.cell->j}))
                    r.failAt(key, "hint \"" + key + "\" is at " + cellText(*hint.cell) +
                                      ", which is not on the board");
            } else {
                r.failAt(key, "hint \"" + key +
                                  "\" must be a cell [column, row] or a control name, or an object "
                                  "holding one of them and a caption");
            }
            d.hints.push_back(std::move(hint));
        }
    }
}

// Reads the whole document into a description, stopping at the first problem. The field argument
// is set to the name of each part before it is read, so that parseLevelText can still name it if
// the library throws. A new part needs the same step, or the report would blame the part before
// it.
LevelDescription readLevel(const json& doc, const Reporter& r, const char*& field) {
    LevelDescription d;
    // The version comes first, so a file in another format is refused for its version and not for
    // some field that has changed.
    d.version = readInt(doc, "version", r, std::nullopt, 1, 1000);
    if (d.version != 1)
        r.failAt("version", "format version " + std::to_string(d.version) +
                                " is not known (this game reads 1)");
    field = "level";
    d.level = readInt(doc, "level", r, std::nullopt, 1, kLevelCount);
    field = "title";
    d.title = readText(doc, "title", r);
    field = "LUnits";
    d.LUnits = readInt(doc, "LUnits", r, std::nullopt, 0, 1000);
    field = "unlock";
    // With a fallback of 0, a level may leave this field out.
    d.unlock = readInt(doc, "unlock", r, 0, 0, kLevelCount);
    field = "palette";
    if (doc.contains("palette")) {
        const json& p = doc.at("palette");
        if (!p.is_object())
            r.failAt("palette", "\"palette\" must map module kinds to true or false");
        // The two arrays run in parallel: "Rotator" is at index 3 of names and flags[3] is
        // d.Rotator. A new kind must be added at the same place in both. Kinds the file does not
        // mention keep the description's own default.
        bool* flags[] = {&d.PushPull, &d.Mover, &d.Switcher, &d.Rotator, &d.Spinner, &d.Combiner};
        const char* names[] = {"PushPull", "Mover", "Switcher", "Rotator", "Spinner", "Combiner"};
        for (auto it = p.begin(); it != p.end(); ++it) {
            const auto* at = std::find_if(std::begin(names), std::end(names),
                                          [&](const char* n) { return it.key() == n; });
            if (at == std::end(names))
                r.failAt(it.key(), "unknown module kind \"" + it.key() + "\" in \"palette\"");
            if (!it.value().is_boolean())
                r.failAt(it.key(), "palette entry \"" + it.key() + "\" must be true or false");
            *flags[at - std::begin(names)] = it.value().get<bool>();
        }
    }
    field = "cells";
    d.cells = readCells(doc, "cells", r);
    field = "blocked";
    d.blocked = readCells(doc, "blocked", r);
    field = "generators";
    d.generators = readMarkers(doc, "generators", r);
    field = "collectors";
    d.collectors = readMarkers(doc, "collectors", r);
    if (d.collectors.empty() || d.collectors.size() > 3)
        r.failAt("collectors", "a level needs one to three collectors");
    if (d.generators.empty()) r.failAt("generators", "a level needs at least one generator");

    // Generators and collectors stand on cells of their own; every other position holds one
    // thing only.
    std::set<std::pair<int, int>> taken;
    // The set is shared by the free and blocked cells, so a position listed twice in one list, or
    // once in each, fails at its second mention.
    auto claim = [&](LevelCell c, const char* key, std::size_t i) {
        if (!taken.insert({c.k, c.j}).second)
            r.at(key, i).failAt(key, "cell [" + std::to_string(c.k) + ", " + std::to_string(c.j) +
                                         "] is listed twice");
    };
    for (std::size_t i = 0; i < d.cells.size(); ++i) claim(d.cells[i], "cells", i);
    for (std::size_t i = 0; i < d.blocked.size(); ++i) claim(d.blocked[i], "blocked", i);
    // Ends have a set of their own, filled by the generators first and then by the collectors, and
    // are also checked against taken. A collector on a generator's cell, a free cell or a blocked
    // one is thus refused, while the ends never enter taken.
    std::set<std::pair<int, int>> ends;
    for (std::size_t i = 0; i < d.generators.size(); ++i) {
        const LevelCell g = d.generators[i].cell;
        if (!ends.insert({g.k, g.j}).second || taken.count({g.k, g.j}))
            r.at("generators", i)
                .failAt("cell", "generator cell [" + std::to_string(g.k) + ", " +
                                    std::to_string(g.j) + "] is already used");
    }
    for (std::size_t i = 0; i < d.collectors.size(); ++i) {
        const LevelCell c = d.collectors[i].cell;
        if (!ends.insert({c.k, c.j}).second || taken.count({c.k, c.j}))
            r.at("collectors", i)
                .failAt("cell", "collector cell [" + std::to_string(c.k) + ", " +
                                    std::to_string(c.j) + "] is already used");
    }

    field = "tutorial";
    d.tutorial = readText(doc, "tutorial", r);
    // The tutorial's name has just been read, and the cells and markers before it, as these checks
    // require.
    readTutorialBoard(doc, r, d);
    field = "tips";
    if (doc.contains("tips")) {
        const json& t = doc.at("tips");
        if (!t.is_array()) r.failAt("tips", "\"tips\" must be a list of texts");
        for (const auto& tip : t) {
            if (!tip.is_string()) r.failAt("tips", "\"tips\" must be a list of texts");
            d.tips.push_back(tip.get<std::string>());
        }
    }
    field = "solutions";
    if (!doc.contains("solutions") || !doc.at("solutions").is_array() ||
        doc.at("solutions").empty())
        r.failAt("solutions", "a level needs at least one reference solution in \"solutions\"");
    for (std::size_t i = 0; i < doc.at("solutions").size(); ++i) {
        const json& s = doc.at("solutions")[i];
        // Errors inside a solution are looked up within its own element, since "text" and "name"
        // can occur many times in one file.
        const Reporter sr = r.at("solutions", i);
        if (!s.is_object()) sr.failAt("solutions", "each solution is an object with \"text\"");
        ReferenceSolution sol;
        sol.name = readText(s, "name", sr);
        // The line is that of "text" when it is there with the wrong type, and otherwise that of
        // the start of the solution.
        if (!s.contains("text") || !s.at("text").is_string())
            sr.failAt(s.contains("text") ? "text" : "solutions",
                      "each solution needs a \"text\" holding its solution string");
        sol.text = s.at("text").get<std::string>();
        // A missing score or "expect" leaves the value the structure starts with; a score that is
        // given must lie between -1000 and 1000.
        if (s.contains("score")) sol.score = readInt(s, "score", sr, std::nullopt, -1000, 1000);
        if (s.contains("expect")) {
            sol.expect = readText(s, "expect", sr);
            if (sol.expect != "complete" && sol.expect != "error" && sol.expect != "timeout")
                sr.failAt("expect", "\"expect\" must be \"complete\", \"error\" or \"timeout\"");
        }
        d.solutions.push_back(std::move(sol));
    }
    field = "par";
    if (doc.contains("par")) {
        const json& p = doc.at("par");
        if (!p.is_object())
            r.failAt("par", "\"par\" must be an object with \"modules\" and \"text\"");
        // An unknown name is refused, so a misspelt "exhaustive" is reported instead of being
        // quietly ignored.
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.key() != "modules" && it.key() != "text" && it.key() != "exhaustive")
                r.failAt(it.key(), "unknown field \"" + it.key() + "\" in \"par\"");
        Par par;
        if (!p.contains("modules"))
            r.failAt("par", "\"par\" needs \"modules\", the number of modules it takes");
        par.modules = readInt(p, "modules", r, std::nullopt, 1, 1000);
        if (!p.contains("text") || !p.at("text").is_string() ||
            p.at("text").get<std::string>().empty())
            r.failAt(p.contains("text") ? "text" : "par",
                     "\"par\" needs a \"text\" holding its solution string");
        par.text = p.at("text").get<std::string>();
        if (p.contains("exhaustive")) {
            if (!p.at("exhaustive").is_boolean())
                r.failAt("exhaustive", "\"exhaustive\" in \"par\" must be true or false");
            par.exhaustive = p.at("exhaustive").get<bool>();
        }
        // The count is what the level select shows, so it must be the arrangement's own.
        const ParsedSolution parsed = parseSolutionString(par.text);
        // Combiners are not counted: a text with four entries, one of them a combiner, places
        // three modules, and "modules" must then say 3.
        int modules = 0;
        for (const auto& e : parsed.entries) modules += e.isCombiner() ? 0 : 1;
        // Checked before the counts are compared, because a skipped entry would make the count too
        // low and the report would name the wrong cause.
        if (parsed.skipped)
            r.failAt("par", "the \"text\" of \"par\" has an entry that cannot be read");
        if (modules != par.modules)
            r.failAt("par", "\"par\" says " + std::to_string(par.modules) +
                                " modules but its text places " + std::to_string(modules));
        d.par = std::move(par);
    }
    return d;
}

}  // namespace

// The list is built at the first call and kept until the program ends, so the reference handed out
// stays valid. The other name lists below work the same way.
const std::vector<std::string>& tutorialScriptNames() {
    static const std::vector<std::string> names = {
        "Tutorial1", "Tutorial2", "Tutorial2a", "Tutorial3", "Tutorial4", "Tutorial4a",
        "Tutorial5", "Tutorial6", "Tutorial7",  "Tutorial8", "Tutorial10"};
    return names;
}

// These are the keys that "hints" accepts. The comparison is exact, including case, so a hint
// spelled differently stops the level from loading.
const std::vector<std::string>& tutorialHintNames() {
    static const std::vector<std::string> names = {
        "placePP1",       "placePP2",    "placeRot",       "placePP",   "tapPP",
        "tapPP1",         "tapPP2",      "tapRotate",      "tapSwitch", "tapOk",
        "tapPlay",        "tapStop",     "tapButtonQuest", "tapQuest",  "tapCloseTip",
        "tapFinishLevel", "tapStepPlay", "tapOrderDown",   "tappMode",  "tapBack",
        "tapCopy",        "tapA",        "tapB",           "tapDelete"};
    return names;
}

// A hint's control must match one of these exactly.
const std::vector<std::string>& tutorialControlNames() {
    static const std::vector<std::string> names = {
        "Options",         "CloseOptions",   "Exit",
        "Quest_icon",      "CloseTip",       "RotateRight_icon",
        "RotateLeft_icon", "RP_icon",        "OK_icon",
        "Play1_icon",      "Stop_icon",      "OK",
        "StepPlay_icon",   "OrderDown_icon", "PhaseModeP1P2",
        "pModeTip",        "Play2_icon",     "Back_icon",
        "CopyPaste",       "OpenA",          "OpenB",
        "Trash_icon"};
    return names;
}

const std::vector<std::string>& tipButtonNames() {
    static const std::vector<std::string> names = {"Level26Tip", "UnitBTip", "MMTip",
                                                   "SpeedPlayTip", "pModeTip"};
    return names;
}

// The pointer leads into the level's own list, so it is valid only while that description lives
// and its hints are unchanged. Null means that the level has no such hint.
const TutorialHint* findHint(const LevelDescription& level, const std::string& name) {
    for (const auto& h : level.hints)
        if (h.name == name) return &h;
    return nullptr;
}

// The parser reports the first problem by throwing LevelFileError; it never leaves this file.
static LevelDescription parseLevelText(const std::string& text, const std::string& fileName) {
    const Reporter r{text, fileName};
    // Tested before parsing, so that an oversized text is never built into a document.
    if (text.size() > kMaxInputBytes) r.fail(1, "the level is larger than " + inputLimitText());
    json doc;
    PositionedDomParser parser(doc);
    // The position counts the characters read, so the last one read is at one less: a failure at
    // 10 looks up offset 9. At 0 nothing was read, and the subtraction would wrap, so offset 0 is
    // used.
    if (!json::sax_parse(text, &parser) || parser.is_errored())
        r.fail(r.lineOfOffset(parser.failedAt > 0 ? parser.failedAt - 1 : 0),
               "not valid JSON (" + parser.problem + ")");
    if (!doc.is_object()) r.fail(1, "a level file holds one JSON object");
    // The readers check every type before they convert, so the library should never complain
    // here; should it, the complaint still names the file and the field being read.
    const char* field = "version";
    try {
        return readLevel(doc, r, field);
    } catch (const json::exception& e) {
        r.failAt(field, "field \"" + std::string(field) + "\": " + libraryProblem(e));
    }
}

// The border between the two ways of reporting: exceptions within, a Failure outside. Only
// LevelFileError is turned into a Failure; anything else, such as running out of memory, passes
// through to the caller.
Expected<LevelDescription> parseLevelFile(const std::string& text, const std::string& fileName) {
    try {
        return parseLevelText(text, fileName);
    } catch (const LevelFileError& e) {
        return Failure{e.what()};
    }
}

Expected<LevelDescription> loadLevelFile(const std::filesystem::path& path) {
    // A file that cannot be read has no line to point at: the message names the file only.
    std::string text, problem;
    // The same path is used in this message and, through parseLevelFile, in those that carry a
    // line number.
    if (!readLimited(path, text, problem)) return Failure{path.string() + ": " + problem};
    return parseLevelFile(text, path.string());
}

std::filesystem::path levelFilePath(const std::filesystem::path& dataDir, int level) {
    char name[32];
    // Padded to three digits, so level 7 is level-007.json. The buffer holds any int, and a number
    // above 999 is written in full.
    std::snprintf(name, sizeof name, "level-%03d.json", level);
    return dataDir / "levels" / name;
}

// Accepts the prefix followed by one to three digits and nothing else: "Levels/Level-12" and
// "Levels/Level-012" both give 12, while "Levels/Level-12a" and "Levels/Level-0" give nothing.
std::optional<int> levelNumberFromResourcePath(const std::string& resourcePath) {
    static const std::string prefix = "Levels/Level-";
    if (resourcePath.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string digits = resourcePath.substr(prefix.size());
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The checks above leave one to three digits, so the conversion can neither throw nor
    // overflow.
    const int n = std::stoi(digits);
    if (n < 1 || n > kLevelCount) return std::nullopt;
    return n;
}

// The first answer wins: the explicit folder, the environment variable, a folder near the program,
// then the path set at build time. The first two are returned without checking that they exist, so
// a mistyped folder shows up when a level is loaded and is not silently replaced by another.
std::filesystem::path findDataDir(const std::string& explicitDir) {
    namespace fs = std::filesystem;
    if (!explicitDir.empty()) return explicitDir;
    if (const char* env = std::getenv("HEXMACHINA_DATA"); env && *env) return env;
    std::error_code ec;
    // This link exists on Linux. Where it cannot be read, ec is set and the search near the
    // program is skipped without an exception.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a program at /opt/game/bin/play this tries /opt/game/bin/data and then
        // /opt/game/data. A candidate counts only if it holds "levels", so an unrelated folder
        // named data is passed over.
        for (const fs::path& candidate :
             {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"})
            if (fs::exists(candidate / "levels", ec)) return candidate;
    }
    return HEXMACHINA_SOURCE_DATA_DIR;
}

}  // namespace hm
