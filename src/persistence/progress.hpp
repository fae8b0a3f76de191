#pragma once

#include <span>
#include <string>
#include <vector>

#include "persistence/level_record.hpp"

namespace hm {

class SettingsStore;

struct LevelProgress {
    int level = 0;
    int best = kNoScore;       // field 0 of the record as stored, 99 when none or unreadable
    bool verified = false;     // the integrity value matches the best score and the level
    bool solvedShown = false;  // shown solved with `best`, verified or not
    bool open = false;         // the button can be tapped
};

// What the level select menu shows, worked out from the stored records.
struct Progress {
    std::vector<LevelProgress> levels;  // level n at index n - 1
    // Sum of verified best scores; a record that fails verification drops the sum of the
    // levels before it, and the levels after it add again.
    int total = 0;
    int solved = 0;              // levels with a verified best score: what unlocks further levels
    bool downloadReady = false;  // some cloud arrival flag holds 1
};

// `records` holds the record text of level n at index n - 1 ("" for a missing record),
// `arrivalFlags` its cloud arrival flag. `levelsToOpen` holds the number of solved levels that
// unlocks level n at index n - 1; a level without an entry there is never opened by that rule
// (it is still shown solved when it has a best score).
//
// A best score that is not a number counts as no score and is not verified, and does not reset
// the total.
Progress evaluateProgress(std::span<const std::string> records,
                          std::span<const long long> arrivalFlags, const IntegrityKey& key,
                          std::span<const int> levelsToOpen);

// The same for the records and flags of levels 1..totalLevels in `store`.
Progress evaluateProgress(const SettingsStore& store, const IntegrityKey& key,
                          std::span<const int> levelsToOpen, int totalLevels = kLevelCount);

}  // namespace hm
