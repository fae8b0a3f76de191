// Replay scripts are written by hand and passed on the command line: any bytes must parse
// without crashing or looping, a bad script must name a line that exists, and what parses must
// hold only numbers within their bounds and shot names that stay inside the shot folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/world.hpp"
#include "tools/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hm::World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const hm::ParsedReplay parsed = hm::parseReplayScript(text);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    if (parsed.error) {
        if (parsed.error->line < 1 || parsed.error->line > lines) __builtin_trap();
        if (!parsed.script.commands.empty()) __builtin_trap();
        return 0;
    }
    int last = 0;
    for (const hm::ReplayCommand& c : parsed.script.commands) {
        if (c.line <= last || c.line > lines) __builtin_trap();
        last = c.line;
        if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > hm::kMaxWaitSeconds)
            __builtin_trap();
        if (c.op == hm::ReplayCommand::Op::Shot &&
            (c.name.empty() || c.name.front() == '.' || c.name.find('/') != std::string::npos))
            __builtin_trap();
        for (const hm::ReplayTarget* t : {&c.a, &c.b}) {
            if (!std::isfinite(t->point.x) || !std::isfinite(t->point.y)) __builtin_trap();
            (void)hm::resolveReplayTarget(world, *t);
        }
    }
    return 0;
}
