/*
 * Moves a whole level up or down its columns, either as a parsed description or as the JSON text
 * of its file. The text route loads the level, lets shiftLevel move and check the description,
 * then repeats the move on a second parse of the text and copies the shifted solution strings into
 * it. A solution string moves by snapping its pieces to lattice cells and rewriting their y. The
 * band is checked last, on the moved board, and the two searches at the end try shifts against
 * that same band rule without building a moved level.
 */
#include "tools/level_shift.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "board/board_names.hpp"
#include "persistence/solution_string.hpp"
#include "tools/game_band.hpp"

namespace hm {
namespace {

// The band is about twelve rows high; no shift beyond that can keep a board in it.
constexpr int kMostRows = 12;

// Empty pieces are kept: "a;;b" gives three parts and an empty text gives one empty part.
// shiftSolutionText counts fields from the end, so dropping empty ones would let a malformed entry
// pass its size test.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

using Json = nlohmann::ordered_json;

// True for an empty list as well, which is why layOut tests for emptiness before it asks.
bool isScalarList(const Json& v) {
    for (const auto& x : v)
        if (!x.is_number()) return false;
    return true;
}

// Writes v at the current end of out. The caller has already written the indent or key before it,
// so only inner lines and the closing bracket are indented here. A list of cells at depth 1 puts
// its pairs on lines of their own with four spaces, while a pair such as [2, 5] stays on one line
// because it holds only numbers.
void layOut(const Json& v, int depth, std::string& out) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    if (v.is_object() && !v.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : v.items()) {
            // The key goes through dump as well, so quotes and backslashes in it come out escaped.
            out += (first ? "" : ",\n") + pad + "  " + Json(key).dump() + ": ";
            layOut(item, depth + 1, out);
            first = false;
        }
        out += "\n" + pad + "}";
    } else if (v.is_array() && !v.empty() && isScalarList(v)) {
        out += "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].dump();
        out += "]";
    } else if (v.is_array() && !v.empty()) {
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out += (i ? ",\n" : "") + pad + "  ";
            layOut(v[i], depth + 1, out);
        }
        out += "\n" + pad + "]";
    } else {
        // Strings, numbers, booleans and null end up here, and so do empty lists and objects,
        // which print as [] and {}.
        out += v.dump();
    }
}

// A [k, j] pair moved up the column.
void moveCell(Json& c, int rows) {
    // Only the second number changes, in place in the document. Anything that is not a pair with a
    // whole second number is left as it is, so a hint object without a cell passes through
    // untouched.
    if (c.is_array() && c.size() == 2 && c[1].is_number_integer()) c[1] = c[1].get<int>() + rows;
}

std::string cellText(LevelCell c) {
    return "[" + std::to_string(c.k) + ", " + std::to_string(c.j) + "]";
}

// Whether ok(cell, what) holds for every cell of the board itself (free and blocked cells,
// generators, collectors), stopping at the first that fails; what names the cell's kind.
template <class Ok>
bool everyBoardCell(const LevelDescription& d, Ok ok) {
    // The order of these loops decides which cell is reported when several fail. A board with no
    // cells at all passes.
    for (auto c : d.cells)
        if (!ok(c, "cell")) return false;
    for (auto c : d.blocked)
        if (!ok(c, "blocked cell")) return false;
    for (const auto& g : d.generators)
        if (!ok(g.cell, "generator")) return false;
    for (const auto& c : d.collectors)
        if (!ok(c.cell, "collector")) return false;
    return true;
}

}  // namespace

std::optional<LevelCell> latticeCellAt(float x, float y) {
    const int k = static_cast<int>(std::lround((x - 3.24f) / board::kColumnStep));
    // Rows are counted from row 0 of this column, so the column has to be known before the row can
    // be worked out.
    const float y0 = board::latticeCentre(k, 0).y;
    const int j = static_cast<int>(std::lround((y - y0) / board::kCellStep));
    const Vec2 c = board::latticeCentre(k, j);
    // Rounding finds some cell for any nearby point, so the centre is compared with the point
    // again: 0.005 off in x is accepted, 0.02 off is refused.
    if (std::fabs(c.x - x) > 0.011f || std::fabs(c.y - y) > 0.011f) return std::nullopt;
    return LevelCell{k, j};
}

std::optional<std::string> shiftSolutionText(const std::string& text, int rows) {
    if (text.empty()) return text;
    std::string out;
    // A leading, trailing or doubled '*' yields an entry with a single empty field, which the size
    // test below refuses.
    for (const std::string& entry : split(text, '*')) {
        // Every entry ends with its x and y: "Kind;rot;order;switch;phase;x;y", "Combiner;x;y".
        std::vector<std::string> fields = split(entry, ';');
        float x = 0, y = 0;
        if (fields.size() < 3 || !parseStoredFloat(fields[fields.size() - 2], x) ||
            !parseStoredFloat(fields.back(), y))
            return std::nullopt;
        const auto cell = latticeCellAt(x, y);
        if (!cell) return std::nullopt;
        // The new y is taken from the lattice instead of adding a distance to the old one, so
        // rounding in the stored text does not build up over repeated shifts. The other fields
        // keep their exact text.
        fields.back() = formatStoredFloat(board::latticeCentre(cell->k, cell->j + rows).y);
        if (!out.empty()) out += '*';
        for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + fields[i];
    }
    return out;
}

bool boardInGameBand(const LevelDescription& d) {
    return everyBoardCell(d, [](LevelCell c, const char*) { return inGameBand(c); });
}

Expected<LevelDescription> shiftLevel(const LevelDescription& level, int rows, ShiftBound bound) {
    // All changes go to a copy, so a refusal leaves the caller's level as it was.
    LevelDescription d = level;
    auto move = [rows](LevelCell& c) { c.j += rows; };
    for (auto& c : d.cells) move(c);
    for (auto& c : d.blocked) move(c);
    for (auto& g : d.generators) move(g.cell);
    for (auto& c : d.collectors) move(c.cell);
    // Anchors, hints and the tutorial area move with the board but are not held to the band:
    // everyBoardCell does not visit them.
    for (auto& a : d.anchors) move(a.cell);
    for (auto& c : d.tutorialArea) move(c);
    for (auto& h : d.hints)
        if (h.cell) move(*h.cell);
    for (auto& s : d.solutions) {
        const auto text = shiftSolutionText(s.text, rows);
        if (!text)
            return Failure{"level " + std::to_string(level.level) + ": solution \"" + s.name +
                           "\" puts a piece off the cell centres (or an entry that cannot be "
                           "read), so it cannot move with the board"};
        s.text = *text;
    }
    if (d.par) {
        const auto text = shiftSolutionText(d.par->text, rows);
        if (!text)
            return Failure{
                "level " + std::to_string(level.level) +
                ": the par arrangement puts a piece off the cell centres (or an entry that "
                "cannot be read), so it cannot move with the board"};
        d.par->text = *text;
    }
    auto outside = [&](LevelCell c, const char* what) -> std::optional<Failure> {
        const std::string why = whyOutsideGameBand(c);
        if (why.empty() || (bound == ShiftBound::TopBars && why == kUnderPalette))
            return std::nullopt;
        return Failure{"level " + std::to_string(level.level) + ": moved by " +
                       std::to_string(rows) + " rows, " + what + " " + cellText(c) +
                       " would lie outside the game band, " + why};
    };
    std::optional<Failure> failure;
    // The visitor returns false as soon as a failure is stored, which ends the walk and keeps the
    // first one.
    everyBoardCell(d, [&](LevelCell c, const char* what) {
        failure = outside(c, what);
        return !failure;
    });
    if (failure) return *failure;
    return d;
}

std::string formatLevelJson(const std::string& text) {
    std::string out;
    // Text that is not valid JSON makes parse throw, as there is no error value to return here.
    layOut(Json::parse(text), 0, out);
    return out + "\n";
}

// The loader and shiftLevel do the checking; the JSON document is edited only after both accept.
// Editing the ordered document instead of writing the description out keeps the file's key order
// and any keys the loader does not use.
Expected<std::string> shiftLevelText(const std::string& text, const std::string& fileName, int rows,
                                     ShiftBound bound) {
    Expected<LevelDescription> level = parseLevelFile(text, fileName);
    if (!level) return Failure{level.error()};
    Expected<LevelDescription> moved = shiftLevel(level.value(), rows, bound);
    if (!moved) return Failure{moved.error()};
    const LevelDescription& d = moved.value();
    // The loader took the text, so each list below has the shape it reads.
    Json doc = Json::parse(text);
    for (const char* key : {"cells", "blocked", "tutorialArea"})
        if (doc.contains(key))
            for (auto& c : doc[key]) moveCell(c, rows);
    for (const char* key : {"generators", "collectors"})
        if (doc.contains(key))
            for (auto& m : doc[key]) moveCell(m["cell"], rows);
    // A hint is a cell, or an object that may name one (beside a control and a caption).
    for (const char* key : {"anchors", "hints"})
        if (doc.contains(key))
            for (auto& [name, c] : doc[key].items())
                moveCell(c.is_object() && c.contains("cell") ? c["cell"] : c, rows);
    // Solutions are paired by their place in the list, not by name, and the loop ends with the
    // shorter of the two lists.
    if (doc.contains("solutions"))
        for (std::size_t i = 0; i < doc["solutions"].size() && i < d.solutions.size(); ++i)
            doc["solutions"][i]["text"] = d.solutions[i].text;
    if (d.par && doc.contains("par")) doc["par"]["text"] = d.par->text;
    std::string out;
    layOut(doc, 0, out);
    return out + "\n";
}

namespace {

// Whether every cell of the board, moved by `rows`, lies in the game band (or, with
// underPaletteToo, at worst under the palette row).
bool movedBoardFits(const LevelDescription& level, int rows, bool underPaletteToo) {
    return everyBoardCell(level, [&](LevelCell c, const char*) {
        // The cell arrives by value, so trying a shift leaves the level unchanged.
        c.j += rows;
        const std::string why = whyOutsideGameBand(c);
        return why.empty() || (underPaletteToo && why == kUnderPalette);
    });
}

}  // namespace

std::optional<int> smallestFittingShift(const LevelDescription& level) {
    if (boardInGameBand(level)) return 0;
    // Tries 1, -1, 2, -2 and so on, so the first fit is the shortest move and an upward one wins a
    // tie.
    for (int n = 1; n <= kMostRows; ++n)
        for (int rows : {n, -n})
            if (movedBoardFits(level, rows, false)) return rows;
    return std::nullopt;
}

std::optional<int> highestShiftUnderTopBars(const LevelDescription& level) {
    // Runs from the largest upward shift down, so the first fit is the highest. The answer can be
    // 0 or negative when the board has to stay or come down.
    for (int rows = kMostRows; rows >= -kMostRows; --rows)
        if (movedBoardFits(level, rows, true)) return rows;
    return std::nullopt;
}

}  // namespace hm
