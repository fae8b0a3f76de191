// Level files are written by people: any bytes must give a level or a reason, and a
// level that loads must build a board and survive a few frames of a run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/level_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The run logs every skipped entry; thousands of lines a second would bury the findings.
    static const bool quiet = (hm::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Anything thrown out of the parser crashes the target: bad bytes must come back as a
    // Failure, and a Failure must say why.
    const hm::Expected<hm::LevelDescription> level = hm::parseLevelFile(text, "fuzz.json");
    if (!level) {
        if (level.error().empty()) __builtin_trap();
        return 0;
    }
    static hm::GameSession session;
    hm::runLevel(session, *level, level->solutions.front().text, hm::RunSpeed::Fast, 2.0);
    return 0;
}
