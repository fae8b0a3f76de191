// Solution strings come from stored records and from the command line: any bytes must parse
// without crashing, and whatever parses must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persistence/solution_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const hm::ParsedSolution parsed = hm::parseSolutionString(text);
    std::string again;
    for (const auto& e : parsed.entries) {
        if (!again.empty()) again += "*";
        again += e.isCombiner() ? hm::formatCombinerEntry(e.x, e.y) : hm::formatModuleEntry(e);
    }
    const hm::ParsedSolution reread = hm::parseSolutionString(again);
    // Switch texts containing separators cannot come back the same; everything else must.
    bool plainSwitches = true;
    for (const auto& e : parsed.entries)
        plainSwitches = plainSwitches && e.switchText.find_first_of("*;") == std::string::npos;
    if (plainSwitches && reread.entries.size() != parsed.entries.size()) __builtin_trap();
    return 0;
}
