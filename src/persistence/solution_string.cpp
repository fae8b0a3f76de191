/*
 * Converts solution text to entries and back, with '*' between entries and ';' between fields.
 * Parsing cuts the text at both levels with one splitter, lets field 0 choose the layout, and
 * passes numbers through strict readers that accept a field only as a whole. A faulty entry costs
 * only itself: it is counted, perhaps logged, and the loop moves on. The formatters write one
 * entry each in the field order the parser reads; joining entries with '*' is left to the caller.
 */
#include "persistence/solution_string.hpp"

#include <charconv>
#include <cmath>

#include "platform/read_limited.hpp"
#include "platform/repeat_summary.hpp"

namespace hm {
namespace {

// The pieces are views into `text`, which must outlive them. Empty pieces are kept: "a;;b" gives
// "a", "", "b", and an empty text gives one empty piece, so element 0 exists for every input.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace

bool isModuleKind(std::string_view n) {
    return n == "PushPull" || n == "Mover" || n == "Rotator" || n == "Spinner" || n == "Switcher";
}

std::string formatStoredFloat(float v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    // Seven digits can round a float, so reading back may differ slightly. 12345678 becomes
    // "1.234568e+07", which parseStoredFloat accepts.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    return std::string(buf, res.ptr);
}

bool parseStoredFloat(std::string_view t, float& out) {
    if (t.empty() || t.front() == '+') return false;
    float v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // "1.5x" stops before the end and fails; "inf" and "nan" do parse, so the finite check turns
    // them away. `out` is untouched on failure.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseStoredInt(std::string_view t, int& out) {
    if (t.empty() || t.front() == '+') return false;
    int v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
    out = v;
    return true;
}

ParsedSolution parseSolutionString(std::string_view text) {
    ParsedSolution out;
    // Without this, split would yield one empty entry, counted as an unknown kind.
    if (text.empty()) return out;
    if (text.size() > kMaxInputBytes) {
        out.tooLarge = true;
        out.skipped = 1;
        out.problems.push_back("the solution string is larger than " + inputLimitText() +
                               "; nothing was read");
        return out;
    }
    RepeatSummary repeats;
    int index = 0;
    for (std::string_view entry : split(text, '*')) {
        ++index;
        auto fields = split(entry, ';');
        auto skip = [&](const std::string& why) {
            // Counted before the repeat check, so entries whose log line is held back still count.
            ++out.skipped;
            // Counts vary ("found 3", "found 4"); the kind of fault is what comes before them.
            if (!repeats.show(why.substr(0, why.find(", found")))) return;
            out.problems.push_back("entry " + std::to_string(index) + " (\"" +
                                   std::string(entry.substr(0, 60)) + "\"): " + why);
        };
        SolutionEntry e;
        e.kind = std::string(fields[0]);
        if (e.isCombiner()) {
            if (fields.size() < 3) {
                skip("a combiner needs x and y");
                continue;
            }
            if (!parseStoredFloat(fields[1], e.x) || !parseStoredFloat(fields[2], e.y)) {
                skip("the cell of a combiner is not a number");
                continue;
            }
            out.entries.push_back(std::move(e));
            continue;
        }
        if (!isModuleKind(e.kind)) {
            skip("unknown kind");
            continue;
        }
        if (fields.size() < 7) {
            skip("a module needs 7 fields, found " + std::to_string(fields.size()));
            continue;
        }
        // "Mover;90;2;True;1;3;-4" reads as rotation 90, order 2, phaseMode 1, x 3, y -4. Fields
        // beyond the seventh are ignored.
        if (!parseStoredFloat(fields[1], e.rotation) || !parseStoredInt(fields[2], e.order) ||
            !parseStoredInt(fields[4], e.phaseMode) || !parseStoredFloat(fields[5], e.x) ||
            !parseStoredFloat(fields[6], e.y)) {
            skip("a number field is not a number");
            continue;
        }
        e.switchText = std::string(fields[3]);
        out.entries.push_back(std::move(e));
    }
    for (const auto& h : repeats.hidden())
        out.problems.push_back(std::to_string(h.count) + " more entries: " + h.kind);
    return out;
}

// `kind` and `switchText` are written unescaped, so a ';' or '*' inside them would shift the
// fields when read back.
std::string formatModuleEntry(const SolutionEntry& e) {
    return e.kind + ";" + formatStoredFloat(e.rotation) + ";" + std::to_string(e.order) + ";" +
           e.switchText + ";" + std::to_string(e.phaseMode) + ";" + formatStoredFloat(e.x) + ";" +
           formatStoredFloat(e.y);
}

std::string formatCombinerEntry(float x, float y) {
    return "Combiner;" + formatStoredFloat(x) + ";" + formatStoredFloat(y);
}

}  // namespace hm
