#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hm {

// One entry of a solution string: a module with its snapshot, or a combiner on its cell.
struct SolutionEntry {
    std::string kind;  // "PushPull", "Mover", "Rotator", "Spinner", "Switcher" or "Combiner"
    float rotation = 0;
    int order = 0;
    std::string switchText;  // "True" / "False" as written; read as text
    int phaseMode = 1;
    float x = 0, y = 0;

    bool isCombiner() const { return kind == "Combiner"; }
};

struct ParsedSolution {
    std::vector<SolutionEntry> entries;
    int skipped = 0;  // malformed entries left out
    // For the log: a line per skipped entry for the first few of each kind of fault, then one
    // line with the count of the rest of that kind.
    std::vector<std::string> problems;
    bool tooLarge = false;  // beyond kMaxInputBytes: nothing was read
};

bool isModuleKind(std::string_view name);

// Reads what can be read (from a text of at most kMaxInputBytes): an entry with too few fields, a
// field that is not a number or a kind that is unknown is skipped and counted; the rest are kept in
// order. Never throws.
ParsedSolution parseSolutionString(std::string_view text);

// Numbers as solution strings and records store them: integers in plain decimal; floats in the
// general form with at most seven significant digits, no trailing zeros, "." as separator.
std::string formatStoredFloat(float v);
bool parseStoredFloat(std::string_view text, float& out);
bool parseStoredInt(std::string_view text, int& out);

std::string formatModuleEntry(const SolutionEntry& e);
std::string formatCombinerEntry(float x, float y);

}  // namespace hm
