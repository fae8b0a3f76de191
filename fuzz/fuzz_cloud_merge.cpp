// Copies from the cloud come from other devices and may be anything: the merge must never
// crash, and whatever arrives, the local record never loses its best score.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/cloud_sync.hpp"
#include "persistence/level_record.hpp"
#include "platform/log.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::string_view nextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find('+', start);
        out.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (plus == std::string_view::npos) return out;
        start = plus + 1;
    }
}

}  // namespace

// Input: the changed key, the received copy and the local record, one per line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (hm::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view key = nextLine(rest);
    const std::string_view copy = nextLine(rest);
    const std::string_view local = nextLine(rest);

    if (const auto level = hm::cloudKeyLevel(key)) {
        check(*level >= 1 && *level <= hm::kLevelCount);
        check(key == hm::levelRecordKey(*level));
    }

    const int level = hm::cloudKeyLevel(key).value_or(5);
    const hm::IntegrityKey integrity{"fuzz-first.", "fuzz-second"};
    const hm::CloudMerge merge = hm::mergeCloudCopy(copy, local, level, integrity);
    check(merge.merged == hm::unusableCloudCopy(copy).empty());
    if (!merge.merged) {
        check(!merge.problem.empty());
        return 0;
    }
    const hm::ParsedRecord before = hm::parseLevelRecord(local);
    const hm::ParsedRecord after = hm::parseLevelRecord(merge.record);
    check(after.bestIsNumber);
    if (hm::bestScoreVerifies(before, level, integrity)) {
        check(after.record.best != hm::kNoScore);
        check(after.record.best >= before.record.best);
    }
    // The arrangements and their scores are the copy's, field for field.
    const auto c = fields(copy);
    const auto l = fields(local);
    const auto m = fields(merge.record);
    // A best score that does not verify is never brought in from the cloud: it is the local
    // one, field 0 and field 7 as they were (none, when a damaged local record had no field 7),
    // or there is none.
    if (after.record.best != hm::kNoScore && !hm::bestScoreVerifies(after, level, integrity)) {
        check(m.size() > 7 && m[7] == (l.size() > 7 ? l[7] : std::string_view()));
        check(after.record.best == before.record.best && before.bestIsNumber);
    }
    check(m.size() == (after.record.best == hm::kNoScore ? 7u : 8u));
    for (std::size_t i = 1; i <= 6; ++i) check(m[i] == c[i]);
    return 0;
}
