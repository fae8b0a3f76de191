// Level files are written by people: any bytes must give a level or a LevelFileError, and a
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
    hm::LevelDescription level;
    try {
        level = hm::parseLevelFile(text, "fuzz.json");
    } catch (const hm::LevelFileError&) {
        return 0;
    }
    static hm::GameSession session;
    hm::runLevel(session, level, level.solutions.front().text, hm::RunSpeed::Fast, 2.0);
    return 0;
}
