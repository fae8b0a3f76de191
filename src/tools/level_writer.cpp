/*
 * Builds the text of a level file by joining strings directly, which fixes the key order and the
 * line breaks. formatLevelFile writes the single values and the palette, then hands its vectors to
 * list together with a function that renders one item. The tutorial and tips keys are left out
 * when empty, whereas an empty list of cells or markers is still written as [].
 */
#include "tools/level_writer.hpp"

#include <nlohmann/json.hpp>

namespace hm {
namespace {

// dump adds the quotes and escapes what JSON requires; it throws on text that is not valid UTF-8.
std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

std::string cell(LevelCell c) {
    return "[" + std::to_string(c.k) + ", " + std::to_string(c.j) + "]";
}

// indent is that of the line holding the key: items sit two spaces deeper and the closing bracket
// lines up with the key. The last item gets no comma.
template <class T, class F>
std::string list(const std::vector<T>& items, const std::string& indent, F&& one) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += indent + "  " + one(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
    return out + indent + "]";
}

std::string marker(const PatternMarker& m) {
    std::string sides;
    // Sides are numbered from 1 in the file, so a pattern with entries 0 and 3 set gives "1, 4".
    for (std::size_t i = 0; i < m.pattern.size(); ++i)
        if (m.pattern[i]) sides += (sides.empty() ? "" : ", ") + std::to_string(i + 1);
    return "{\n      \"cell\": " + cell(m.cell) + ",\n      \"sides\": [" + sides + "]\n    }";
}

std::string solution(const ReferenceSolution& s) {
    std::string out =
        "{\n      \"name\": " + quoted(s.name) + ",\n      \"expect\": " + quoted(s.expect) + ",\n";
    // The optional score sits before the text, which is always written last, so leaving it out
    // cannot leave a stray comma.
    if (s.score) out += "      \"score\": " + std::to_string(*s.score) + ",\n";
    return out + "      \"text\": " + quoted(s.text) + "\n    }";
}

}  // namespace

std::string formatLevelFile(const LevelDescription& d) {
    std::string palette;
    const std::pair<const char*, bool> kinds[] = {
        {"PushPull", d.PushPull}, {"Mover", d.Mover},     {"Switcher", d.Switcher},
        {"Rotator", d.Rotator},   {"Spinner", d.Spinner}, {"Combiner", d.Combiner}};
    for (const auto& [name, on] : kinds)
        palette += std::string(palette.empty() ? "" : ",\n") + "    \"" + name +
                   "\": " + (on ? "true" : "false");

    std::string out = "{\n";
    out += "  \"version\": " + std::to_string(d.version) + ",\n";
    out += "  \"level\": " + std::to_string(d.level) + ",\n";
    out += "  \"title\": " + quoted(d.title) + ",\n";
    out += "  \"LUnits\": " + std::to_string(d.LUnits) + ",\n";
    out += "  \"unlock\": " + std::to_string(d.unlock) + ",\n";
    out += "  \"palette\": {\n" + palette + "\n  },\n";
    out += "  \"cells\": " + list(d.cells, "  ", cell) + ",\n";
    out += "  \"blocked\": " + list(d.blocked, "  ", cell) + ",\n";
    out += "  \"generators\": " + list(d.generators, "  ", marker) + ",\n";
    out += "  \"collectors\": " + list(d.collectors, "  ", marker) + ",\n";
    if (!d.tutorial.empty()) out += "  \"tutorial\": " + quoted(d.tutorial) + ",\n";
    if (!d.tips.empty()) out += "  \"tips\": " + list(d.tips, "  ", quoted) + ",\n";
    out += "  \"solutions\": " + list(d.solutions, "  ", solution) + "\n";
    return out + "}\n";
}

}  // namespace hm
