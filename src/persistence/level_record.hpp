#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/game_config.hpp"

namespace hm {

class SettingsStore;

// The stored text of one level: "best+A+B+C+scoreA+scoreB+scoreC" and, when the level has a
// best score, "+integrity". 99 stands for "no score" and "E" for an empty version.
inline constexpr int kNoScore = 99;
inline constexpr int kLevelCount = 121;
inline constexpr std::string_view kEmptyVersion = "E";
inline constexpr std::string_view kEmptyRecord = "99+E+E+E+99+99+99";

struct LevelRecord {
    int best = kNoScore;
    // Version texts as they appear in the record: a solution string, or "E" when empty.
    std::array<std::string, 3> versions{"E", "E", "E"};
    std::array<int, 3> scores{kNoScore, kNoScore, kNoScore};
    std::string integrity;  // "" when the record has none

    bool operator==(const LevelRecord&) const = default;
};

struct ParsedRecord {
    LevelRecord record;
    // Field 0 exactly as stored: whether a best score has to be verified depends on this text
    // being "99", not on the number read from it.
    std::string bestText;
    bool bestIsNumber = false;
    // False when anything had to be guessed: a missing or extra field, or a score that is not a
    // plain decimal integer (read as 99). Such a record must be kept with
    // backupUnreadableRecord() before it is overwritten.
    bool clean = true;
    std::string problem;  // what was wrong, "" when clean
};

// Settings keys of a level: its record ("Level-12") and its cloud arrival flag ("L-12").
std::string levelRecordKey(int level);
std::string cloudArrivalFlagKey(int level);

// Never fails and never throws: anything unreadable falls back to the empty record's value and
// is described in `problem`. Numbers must be plain decimal ("-" allowed, no "+", no leading
// zeros, no trailing characters, within int range).
ParsedRecord parseLevelRecord(std::string_view text);

// Builds the record text; the integrity value is computed afresh for (record.best, level) and
// appended only when best is not 99 (record.integrity is not used). A version that is "" or
// would split the record (it contains "+") is written as "E".
std::string formatLevelRecord(const LevelRecord& record, int level, const IntegrityKey& key);

// Md5Sum of: best in decimal, key.first, level in decimal, key.second.
std::string integrityValue(int best, int level, const IntegrityKey& key);

// Whether the record holds a best score (field 0 a number other than "99") whose integrity
// value matches it on `level`: only such a best score is one this game wrote.
bool bestScoreVerifies(const ParsedRecord& parsed, int level, const IntegrityKey& key);

// The record a level starts with: built-in arrangements for levels 14, 20 and 47, the empty
// record for every other level.
std::string_view builtInRecord(int level);

// Levels whose record keeps only the best score (1, 2, 4, 6, 8, 27) or the best score and the
// built-in arrangements (14, 20, 47).
bool isFixedLevel(int level);

// The largest of maxPts and the three version scores, leaving out 99; 99 when all are 99.
int newBestScore(int maxPts, const std::array<int, 3>& scores);

// The record text after leaving or completing a level. `oldRecord` is the stored record (read
// tolerantly), `slots` are the current solution strings of versions A, B and C ("" or "E" =
// empty), `currentVersion` (1-3) is the version on the board, `pts` its run's score or 99.
// The new best is the largest of `pts` and of what the stored record can vouch for: its best
// score only when bestScoreVerifies(), a stored version score only when it is not above that
// verified best (or is the level's own built-in version score, like level 20's 7). A score
// edited into the record by hand is thus never signed. Pure: the caller stores the result.
std::string updatedRecord(std::string_view oldRecord, const std::array<std::string, 3>& slots,
                          int currentVersion, int pts, int level, const IntegrityKey& key);

// The three solution strings held by a record, "" for an empty version.
std::array<std::string, 3> versionSlots(const LevelRecord& record);

// First start: gives each of levels 1..totalLevels without a record its built-in record and
// each without an arrival flag the flag 0, never touching existing keys, then saves. Returns
// whether anything was written.
bool ensureFirstStartRecords(SettingsStore& store, int totalLevels = kLevelCount);

// Keeps `text` under "Backup-Level-<n>" (or "Backup-Level-<n>-2", "-3", ... when that is taken)
// and logs it. Call it before overwriting a record that did not parse cleanly, so that what the
// game could not read is never lost. It does not save: the caller's save() commits the backup
// and the new record together. Returns false (and logs) only when no backup slot is left.
bool backupUnreadableRecord(SettingsStore& store, int level, std::string_view text);

// Read the stored record of `level`, back it up when it is unreadable, store updatedRecord()
// and save. Returns the result of save().
bool saveLevelRecord(SettingsStore& store, int level, const std::array<std::string, 3>& slots,
                     int currentVersion, int pts, const IntegrityKey& key);

}  // namespace hm
