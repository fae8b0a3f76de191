// Level records come from the settings file and from other devices through the cloud: any bytes
// must parse, format and update without crashing or looping, and what the game writes must read
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persistence/level_record.hpp"
#include "persistence/progress.hpp"
#include "platform/log.hpp"

namespace {

const hm::IntegrityKey kKey{"abcdefghijk", "ABCDEFGHIJKL"};

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (hm::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the level and the version on the board, the rest is the record.
    const int level = size > 0 ? 1 + data[0] % hm::kLevelCount : 1;
    const int version = size > 0 ? data[0] % 5 : 1;  // 0 and 4 are out of range on purpose
    const std::string_view record = size > 0 ? text.substr(1) : text;

    const hm::ParsedRecord parsed = hm::parseLevelRecord(record);
    const std::string formatted = hm::formatLevelRecord(parsed.record, level, kKey);
    const hm::ParsedRecord again = hm::parseLevelRecord(formatted);
    check(again.clean);
    check(hm::formatLevelRecord(again.record, level, kKey) == formatted);

    // Slots taken from the same bytes, split where the record splits into versions.
    const std::array<std::string, 3> slots = hm::versionSlots(parsed.record);
    for (int pts : {hm::kNoScore, 0, 3}) {
        const std::string updated = hm::updatedRecord(record, slots, version, pts, level, kKey);
        const hm::ParsedRecord stored = hm::parseLevelRecord(updated);
        check(stored.clean);
        check(stored.record.best == hm::kNoScore ||
              stored.record.integrity == hm::integrityValue(stored.record.best, level, kKey));
    }

    // What the game writes for level 2 verifies there, whatever level 1 holds.
    const std::string records[] = {std::string(record),
                                   hm::formatLevelRecord(again.record, 2, kKey)};
    const long long flags[] = {0, 1};
    const hm::Progress progress = hm::evaluateProgress(records, flags, kKey, {});
    check(progress.levels.size() == 2 && progress.downloadReady);
    check(progress.levels[1].verified == (again.record.best != hm::kNoScore));
    return 0;
}
