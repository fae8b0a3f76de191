#include "persistence/progress.hpp"

#include <algorithm>
#include <limits>

#include "platform/settings_store.hpp"

namespace hm {

Progress evaluateProgress(std::span<const std::string> records,
                          std::span<const long long> arrivalFlags, const IntegrityKey& key,
                          std::span<const int> levelsToOpen) {
    Progress progress;
    progress.levels.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        const ParsedRecord parsed = parseLevelRecord(records[i]);
        LevelProgress& entry = progress.levels[i];
        entry.level = level;
        entry.best = parsed.record.best;
        if (parsed.bestIsNumber && parsed.bestText != "99") {
            if (bestScoreVerifies(parsed, level, key)) {
                entry.verified = true;
                // Real scores are small; saturating keeps a forged huge one from overflowing.
                const long long sum = static_cast<long long>(progress.total) + parsed.record.best;
                progress.total = static_cast<int>(std::clamp<long long>(
                    sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                ++progress.solved;
            } else {
                // What the game has always done with a record it cannot trust: the running
                // total starts again from here.
                progress.total = 0;
            }
        }
        if (i < arrivalFlags.size() && arrivalFlags[i] == 1) progress.downloadReady = true;
    }
    // Unlocking needs the final solved count, so it waits until every record is read.
    for (std::size_t i = 0; i < progress.levels.size(); ++i) {
        LevelProgress& entry = progress.levels[i];
        entry.solvedShown = entry.best != kNoScore;
        const bool unlocked = i < levelsToOpen.size() && progress.solved >= levelsToOpen[i];
        entry.open = entry.solvedShown || unlocked;
    }
    return progress;
}

Progress evaluateProgress(const SettingsStore& store, const IntegrityKey& key,
                          std::span<const int> levelsToOpen, int totalLevels) {
    std::vector<std::string> records;
    std::vector<long long> flags;
    for (int level = 1; level <= totalLevels; ++level) {
        records.push_back(store.getString(levelRecordKey(level), ""));
        flags.push_back(store.getInt(cloudArrivalFlagKey(level), 0));
    }
    return evaluateProgress(records, flags, key, levelsToOpen);
}

}  // namespace hm
