/*
 * Checks level descriptions and returns the problems as lines of text instead of stopping at the
 * first. A file is read into text, the text is parsed and passed to the loader, and an accepted
 * level goes through the board checks, the single-value checks and the solution checks, which
 * append to one list in that order. A separate pass compares whole levels with each other.
 * Solutions are only read here, not played, so a claimed completion is taken at its word.
 */
#include "tools/level_check.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "board/board_names.hpp"
#include "persistence/solution_string.hpp"
#include "tools/game_band.hpp"
#include "tools/level_shift.hpp"

namespace hm {
namespace {

std::string cellText(LevelCell c) {
    return "[" + std::to_string(c.k) + ", " + std::to_string(c.j) + "]";
}

std::string sidesText(const SidePattern& p) {
    std::string out = "{";
    // Sides are numbered from 1 while the pattern is indexed from 0. A length above 1 means a side
    // is already written, so the first and third flags give "{1, 3}".
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i]) out += (out.size() > 1 ? ", " : "") + std::to_string(i + 1);
    return out + "}";
}

// A turn of 60 degrees carries each side into the next, so the patterns a block can show are
// the six rotations of the one it was made with.
bool isTurnOf(const SidePattern& a, const SidePattern& b) {
    // Shift 0 counts, so a pattern is a turn of itself. Sides {1, 2} match {1, 6} at shift 5,
    // where flag 0 meets flag 5 and flag 1 wraps round to flag 0. A mirror image is not enough:
    // {1, 2, 4} never becomes {1, 3, 4}.
    for (std::size_t shift = 0; shift < 6; ++shift) {
        bool same = true;
        for (std::size_t i = 0; i < 6 && same; ++i) same = a[i] == b[(i + shift) % 6];
        if (same) return true;
    }
    return false;
}

template <std::size_t N>
bool known(const std::array<std::string_view, N>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void checkBoard(const LevelDescription& d, std::vector<std::string>& out) {
    // A cell under a panel can be neither read nor tapped.
    auto inBand = [&](LevelCell c, const char* what) {
        const std::string why = whyOutsideGameBand(c);
        if (!why.empty())
            out.push_back("level " + std::to_string(d.level) + ": " + what + " " + cellText(c) +
                          " lies outside the game band, " + why);
    };
    for (auto c : d.cells) inBand(c, "cell");
    for (auto c : d.blocked) inBand(c, "blocked cell");
    for (const auto& g : d.generators) inBand(g.cell, "generator");
    for (const auto& c : d.collectors) inBand(c.cell, "collector");

    std::set<std::pair<int, int>> blocked, taken;
    for (auto c : d.blocked) blocked.insert({c.k, c.j});
    // The plain cells go in first, so a generator or collector must have a cell of its own that
    // the cell list does not repeat.
    for (auto c : d.cells) taken.insert({c.k, c.j});
    auto ownCell = [&](LevelCell c, const char* what) {
        // The blocked test comes first and does not claim the cell, so one piece yields one
        // message here at most.
        if (blocked.count({c.k, c.j}))
            out.push_back(std::string(what) + " " + cellText(c) + " stands on a blocked cell");
        else if (!taken.insert({c.k, c.j}).second)
            out.push_back(std::string(what) + " " + cellText(c) +
                          " shares its cell with something else");
    };
    // Generators claim their cells before collectors, so when the two collide the collector is the
    // one named.
    for (const auto& g : d.generators) ownCell(g.cell, "generator");
    for (const auto& c : d.collectors) ownCell(c.cell, "collector");

    if (d.generators.empty()) out.push_back("the level has no generator");
    if (d.collectors.empty() || d.collectors.size() > 3)
        out.push_back("the level has " + std::to_string(d.collectors.size()) +
                      " collectors; it needs one to three");
    // A combiner merges blocks into new patterns; without one only turns change what arrives.
    if (!d.Combiner) {
        for (std::size_t i = 0; i < d.collectors.size(); ++i) {
            // One matching generator is enough. With a generator of {1, 2}, a collector asking for
            // {1, 6} passes and one asking for {1, 3} is reported. With no generator at all, each
            // collector is reported too.
            const bool reachable =
                std::any_of(d.generators.begin(), d.generators.end(), [&](const PatternMarker& g) {
                    return isTurnOf(g.pattern, d.collectors[i].pattern);
                });
            if (!reachable)
                out.push_back("collector " + std::to_string(i + 1) + " asks for " +
                              sidesText(d.collectors[i].pattern) +
                              ", which no generator's block shows in any turn");
        }
    }
}

void checkSolutions(const LevelDescription& d, std::vector<std::string>& out) {
    // Pieces may stand on the listed cells less those under a generator or collector. Blocked
    // cells are not added, so a piece on one is reported unless the cell list names it too.
    std::set<std::pair<int, int>> free;
    for (auto c : d.cells) free.insert({c.k, c.j});
    for (const auto& g : d.generators) free.erase({g.cell.k, g.cell.j});
    for (const auto& c : d.collectors) free.erase({c.cell.k, c.cell.j});

    bool completes = false;
    for (const auto& sol : d.solutions) {
        const std::string who = "solution \"" + sol.name + "\"";
        if (sol.expect == "complete") {
            // Set by the claim alone, so a missing or bad score is reported by itself and does not
            // also make the level count as unsolved.
            completes = true;
            // The score is optional, and this test must precede the range test, which dereferences
            // it. Both ends of the range are allowed: a budget of 100 accepts 0 and 100.
            if (!sol.score)
                out.push_back(who + " completes the level but names no score");
            else if (*sol.score < 0 || *sol.score > d.LUnits)
                out.push_back(who + " names score " + std::to_string(*sol.score) +
                              ", outside 0 to the budget " + std::to_string(d.LUnits));
        }
        // Malformed entries are left out of the parsed list and only counted, so the sound ones
        // are still checked.
        const ParsedSolution parsed = parseSolutionString(sol.text);
        if (parsed.skipped)
            out.push_back(who + " has " + std::to_string(parsed.skipped) + " malformed entries");
        // Fresh for each solution, since solutions are alternatives and may use the same cells.
        std::set<std::pair<int, int>> used;
        for (const auto& e : parsed.entries) {
            const auto cell = latticeCellAt(e.x, e.y);
            const std::string where =
                "(" + formatStoredFloat(e.x) + ", " + formatStoredFloat(e.y) + ")";
            if (!cell) {
                out.push_back(who + " puts a " + e.kind + " at " + where +
                              ", which is not a cell centre");
                // Without a cell there is nothing to look up, and the tests below would
                // dereference an empty value.
                continue;
            }
            if (!free.count({cell->k, cell->j}))
                out.push_back(who + " puts a " + e.kind + " at " + where +
                              ", which is not a free cell of this board");
            else if (!used.insert({cell->k, cell->j}).second)
                out.push_back(who + " puts two pieces on " + where);
        }
    }
    if (!completes) out.push_back("unsolved: no reference solution completes the level");
}

}  // namespace

std::vector<std::string> checkLevel(const LevelDescription& d) {
    std::vector<std::string> out;
    checkBoard(d, out);
    if (d.LUnits < 1)
        out.push_back("the budget LUnits is " + std::to_string(d.LUnits) +
                      "; a level needs at least 1");
    // Levels open as the player solves others, so a level can only count on those below it.
    if (d.unlock < 0 || d.unlock > 120 || d.unlock >= d.level)
        out.push_back("unlock count " + std::to_string(d.unlock) +
                      " cannot be reached before level " + std::to_string(d.level) +
                      " (it must be 0 to 120 and below the level number)");
    // An empty name means no tutorial and passes here; the loop below may still demand one for the
    // level.
    if (!d.tutorial.empty() && !known(kTutorialNames, d.tutorial))
        out.push_back("tutorial \"" + d.tutorial + "\" is not a known tutorial");
    for (const auto& home : kTutorialHomes) {
        // The bond is checked both ways. "Tutorial1" on level 2 gives two lines: it belongs to
        // level 1, and level 2 should carry "Tutorial2". A tutorial without a home entry, such as
        // "Tutorial5", may go on any level that is not a home itself.
        if (d.tutorial == home.tutorial && d.level != home.level)
            out.push_back("tutorial \"" + d.tutorial + "\" belongs to level " +
                          std::to_string(home.level));
        if (d.level == home.level && d.tutorial != home.tutorial)
            out.push_back("level " + std::to_string(d.level) + " carries tutorial \"" +
                          std::string(home.tutorial) + "\", not \"" + d.tutorial + "\"");
    }
    std::set<std::string> tips;
    for (const auto& tip : d.tips) {
        if (!known(kTipNames, tip)) out.push_back("tip \"" + tip + "\" is not a known tip");
        // The insert fails on a name already seen, so a tip listed three times is reported twice.
        if (!tips.insert(tip).second) out.push_back("tip \"" + tip + "\" is listed twice");
        if (tip == "Level26Tip" && d.level != 26)
            out.push_back("tip \"Level26Tip\" belongs to level 26");
        if (tip == "pModeTip" && d.level < kFirstPhaseModeLevel)
            out.push_back("tip \"pModeTip\" explains the phase mode, which is locked below level " +
                          std::to_string(kFirstPhaseModeLevel));
    }
    checkSolutions(d, out);
    return out;
}

FileCheck checkLevelText(const std::string& text, const std::filesystem::path& name) {
    FileCheck fc;
    fc.file = name;
    // With exceptions switched off, bad text comes back as a discarded value, which the next test
    // turns into the unreadable message.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        fc.unreadable = name.string() + ": not a JSON file";
        return fc;
    }
    // The loader parses the text again for itself. The raw document is kept because a side written
    // twice can no longer be seen in the loaded pattern.
    Expected<LevelDescription> parsed = parseLevelFile(text, name.string());
    if (!parsed) {
        // A refusal is a problem of the level, not an unreadable file: the text was JSON, so the
        // unreadable field stays empty.
        fc.problems.push_back(parsed.error());
        return fc;
    }
    fc.level = std::move(parsed).value();
    // The loader reads "sides" as a set; a side written twice is a slip worth a word.
    for (const char* key : {"generators", "collectors"}) {
        // Looking up a missing key or reading a wrong type throws, so this walk over the raw
        // document has to stay behind the loader's acceptance.
        const auto& list = doc.at(key);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].contains("sides")) continue;
            std::set<int> seen;
            // Sides [1, 3, 3] give one message, for side 3. The entry is counted from 1 in the
            // message.
            for (const auto& s : list[i].at("sides"))
                if (!seen.insert(s.get<int>()).second)
                    fc.problems.push_back(std::string(key) + " entry " + std::to_string(i + 1) +
                                          " lists side " + std::to_string(s.get<int>()) + " twice");
        }
    }
    for (auto& p : checkLevel(*fc.level)) fc.problems.push_back(std::move(p));
    return fc;
}

FileCheck checkLevelFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::ifstream in;
    // The error-code form reports a failed lookup as false instead of throwing. Asking for a
    // regular file also keeps directories out, which some platforms let a stream open. Otherwise
    // the stream stays closed and the next test catches it.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open() || !in) {
        FileCheck fc;
        fc.file = file;
        fc.unreadable = file.string() + ": cannot read the file";
        return fc;
    }
    std::ostringstream ss;
    // An empty file leaves the text empty, which is then reported as not JSON.
    ss << in.rdbuf();
    return checkLevelText(ss.str(), file);
}

}  // namespace hm

namespace hm {

std::vector<std::string> checkLevelSet(std::span<const LevelDescription> levels) {
    std::vector<std::string> out;
    // A board as a sorted list of what stands where, so that the order of a file's lists does
    // not matter.
    auto board = [](const LevelDescription& d) {
        std::vector<std::tuple<int, int, int, int>> b;  // k, j, kind, pattern bits
        auto bits = [](const SidePattern& p) {
            int v = 0;
            // Each side gets its own bit, so sides 1 and 3 give 1 + 4 = 5 and different patterns
            // never share a number.
            for (std::size_t i = 0; i < 6; ++i) v |= p[i] ? 1 << i : 0;
            return v;
        };
        // The third number keeps the kinds apart: an open cell and a blocked one at the same place
        // make different boards.
        for (auto c : d.cells) b.emplace_back(c.k, c.j, 1, 0);
        for (auto c : d.blocked) b.emplace_back(c.k, c.j, 2, 0);
        for (const auto& c : d.collectors) b.emplace_back(c.cell.k, c.cell.j, 3, bits(c.pattern));
        for (const auto& g : d.generators) b.emplace_back(g.cell.k, g.cell.j, 4, bits(g.pattern));
        std::sort(b.begin(), b.end());
        return b;
    };
    std::map<int, int> seen;  // level number -> how often
    for (const auto& l : levels)
        if (++seen[l.level] == 2)
            out.push_back("level " + std::to_string(l.level) + " is given twice");
    // The call inside decltype is not evaluated, it only names the type, so an empty set of levels
    // is fine.
    std::map<decltype(board(levels[0])), std::vector<int>> byBoard;
    for (const auto& l : levels) {
        auto& numbers = byBoard[board(l)];
        // A level number is listed once per board, so the same level given twice is not also
        // reported as sharing a board with itself.
        if (std::find(numbers.begin(), numbers.end(), l.level) == numbers.end())
            numbers.push_back(l.level);
    }
    for (const auto& [b, numbers] : byBoard) {
        // A board with a single level number is unique and needs no line.
        if (numbers.size() < 2) continue;
        std::string list;
        for (int n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
        out.push_back("levels " + list + " share one board");
    }
    std::map<std::string, std::vector<int>> tutorials;  // a tutorial teaches once
    // Levels without a tutorial are left out, or they would all appear to share the empty name.
    for (const auto& l : levels)
        if (!l.tutorial.empty()) tutorials[l.tutorial].push_back(l.level);
    for (const auto& [name, numbers] : tutorials) {
        if (numbers.size() < 2) continue;
        std::string list;
        for (int n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
        out.push_back("tutorial \"" + name + "\" is on levels " + list);
    }
    return out;
}

}  // namespace hm
