/*
 * Reads and writes the text record of a level: the best score, three arrangements and their three
 * scores joined by "+", followed by an integrity value when there is a best score. When a run is
 * stored, saveLevelRecord() fetches the old text, backs it up if it is damaged and saves what
 * updatedRecord() makes of it. updatedRecord() parses the old text, checks its best score against
 * the integrity value, works out the new best and formats the result, all without touching the
 * store. A score of 99 stands for "no score" throughout, so it must not take part when the highest
 * score is picked.
 */
#include "persistence/level_record.hpp"

#include <charconv>
#include <optional>
#include <vector>

#include "persistence/md5.hpp"
#include "platform/log.hpp"
#include "platform/read_limited.hpp"
#include "platform/settings_store.hpp"

namespace hm {
namespace {

// The built-in records have seven fields: with a best of 99 there is no integrity value to carry.
// Inside an arrangement "*" parts the entries and ";" their values, which leaves "+" free to part
// the fields.
constexpr std::string_view kLevel14 =
    "99+PushPull;240;3;False;1;3.24;15.36*PushPull;120;4;False;1;8.76;15.36*PushPull;0;1;True;1;"
    "6;10.59*PushPull;180;2;False;1;6;15.36+E+E+99+99+99";
constexpr std::string_view kLevel20 =
    "99+PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;1;7.38;"
    "14.57+E+E+7+99+99";
constexpr std::string_view kLevel47 =
    "99+PushPull;0;1;True;1;6;10.59*PushPull;300;2;True;1;4.62;9.8*PushPull;120;3;True;3;8.76;"
    "12.18*PushPull;300;4;False;1;3.24;12.18*PushPull;120;5;False;1;10.14;16.16+E+E+99+99+99";

// Enough for any real history of one level; a bound keeps a record that is damaged again and
// again from filling the store.
constexpr int kMaxBackupsPerLevel = 50;

// Gives at least one field, even for empty text, so callers may read fields[0] unchecked.
// Neighbouring separators give an empty field: "5++E" becomes "5", "" and "E". The pieces are
// views into the text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
}

// Only the canonical form the game writes: a leading zero or "-0" would make two texts for
// one number, and the integrity check compares texts through the number.
std::optional<int> parsePlainInt(std::string_view text) {
    // "7", "-3" and "0" pass this check; "", "-", "007" and "-0" do not.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') ||
        (digits != text && digits == "0")) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text, so "12x" is refused, as is a value too large for an
    // int.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An empty version has two spellings: "" in the data manager's slots and kEmptyVersion in a stored
// record.
bool isEmptySlot(std::string_view slot) {
    return slot.empty() || slot == kEmptyVersion;
}

void addProblem(ParsedRecord& parsed, std::string_view problem) {
    if (!parsed.problem.empty()) parsed.problem += "; ";
    parsed.problem += problem;
    parsed.clean = false;
}

}  // namespace

std::string levelRecordKey(int level) {
    return "Level-" + std::to_string(level);
}

std::string cloudArrivalFlagKey(int level) {
    return "L-" + std::to_string(level);
}

// Does not fail: it fills in what it can read, leaves defaults for the rest and lists what was
// wrong in problem. Callers that care must look at clean.
ParsedRecord parseLevelRecord(std::string_view text) {
    ParsedRecord parsed;
    if (text.size() > kMaxInputBytes) {
        // Far beyond anything the game writes; read nothing and let it be backed up as unreadable.
        parsed.bestText = std::to_string(kNoScore);
        addProblem(parsed, "the record is larger than " + inputLimitText());
        return parsed;
    }
    const std::vector<std::string_view> fields = splitFields(text);
    LevelRecord& record = parsed.record;

    // The raw text is kept beside the number because the checks for "99" and the log messages use
    // it as it was stored.
    parsed.bestText = std::string(fields[0]);
    if (const auto best = parsePlainInt(fields[0])) {
        record.best = *best;
        parsed.bestIsNumber = true;
    } else {
        addProblem(parsed, "best score is not a number");
    }
    // Fields 1 to 3 are the arrangements and 4 to 6 their scores. The bounds let a short record
    // give what it has; the field count below then reports the gap.
    for (std::size_t i = 0; i < 3 && 1 + i < fields.size(); ++i) {
        record.versions[i] = std::string(fields[1 + i]);
    }
    for (std::size_t i = 0; i < 3 && 4 + i < fields.size(); ++i) {
        if (const auto score = parsePlainInt(fields[4 + i])) {
            record.scores[i] = *score;
        } else {
            addProblem(parsed, "version score is not a number");
        }
    }
    if (fields.size() > 7) record.integrity = std::string(fields[7]);

    // Mirrors formatLevelRecord, which leaves the integrity value out when there is no best score.
    // So "5+E+E+E+5+99+99", with seven fields, is reported as missing one.
    const std::size_t expected = parsed.bestText == "99" ? 7 : 8;
    if (fields.size() < expected) addProblem(parsed, "missing fields");
    if (fields.size() > expected) addProblem(parsed, "extra fields");
    return parsed;
}

// The level is part of the hashed text, so a record copied to another level does not verify there.
// Changing the order of the parts or the key makes the best scores already stored fail the check.
std::string integrityValue(int best, int level, const IntegrityKey& key) {
    return Md5Sum(std::to_string(best) + key.first + std::to_string(level) + key.second);
}

// A best of "99" does not verify, because a record without a best score carries no integrity
// value.
bool bestScoreVerifies(const ParsedRecord& parsed, int level, const IntegrityKey& key) {
    return parsed.bestIsNumber && parsed.bestText != "99" &&
           parsed.record.integrity == integrityValue(parsed.record.best, level, key);
}

// The order of the fields must match the positions parseLevelRecord reads.
std::string formatLevelRecord(const LevelRecord& record, int level, const IntegrityKey& key) {
    std::string text = std::to_string(record.best);
    for (const std::string& version : record.versions) {
        text += '+';
        // A "+" inside an arrangement would be read back as a field boundary, so such a version is
        // written as empty.
        const bool storable = !version.empty() && version.find('+') == std::string::npos;
        text += storable ? std::string_view(version) : kEmptyVersion;
    }
    for (int score : record.scores) {
        text += '+';
        text += std::to_string(score);
    }
    if (record.best != kNoScore) {
        text += '+';
        text += integrityValue(record.best, level, key);
    }
    return text;
}

// The views point at constants, so they stay valid for the whole run of the program.
std::string_view builtInRecord(int level) {
    switch (level) {
        case 14:
            return kLevel14;
        case 20:
            return kLevel20;
        case 47:
            return kLevel47;
        default:
            return kEmptyRecord;
    }
}

namespace {
bool keepsOnlyBestScore(int level) {
    switch (level) {
        case 1:
        case 2:
        case 4:
        case 6:
        case 8:
        case 27:
            return true;
        default:
            return false;
    }
}
// Must name the same levels as builtInRecord(). A level listed only here would get the empty
// record's versions at each save and lose its arrangements.
bool keepsBuiltInArrangement(int level) {
    return level == 14 || level == 20 || level == 47;
}
}  // namespace

bool isFixedLevel(int level) {
    return keepsOnlyBestScore(level) || keepsBuiltInArrangement(level);
}

// Higher is better, but 99 is left out although it is the largest number. A best of 4 with scores
// 99, 6, 99 gives 6; when all four are 99 the result is 99. Zero counts as a real score.
int newBestScore(int maxPts, const std::array<int, 3>& scores) {
    std::optional<int> best;
    auto consider = [&best](int score) {
        if (score != kNoScore && (!best || score > *best)) best = score;
    };
    consider(maxPts);
    for (int score : scores) consider(score);
    return best.value_or(kNoScore);
}

std::string updatedRecord(std::string_view oldRecord, const std::array<std::string, 3>& slots,
                          int currentVersion, int pts, int level, const IntegrityKey& key) {
    const ParsedRecord parsed = parseLevelRecord(oldRecord);
    const LevelRecord& old = parsed.record;
    std::array<int, 3> scores = old.scores;
    // Outside 1 to 3 the run belongs to no version, and pts is not used at all.
    if (currentVersion >= 1 && currentVersion <= 3) scores[currentVersion - 1] = pts;

    // Signing whatever the stored record says would turn a score edited by hand (or taken from
    // a forged cloud copy) into a verified one. The record can vouch only for a best score we
    // signed, and for version scores up to it: every record we write has its version scores at
    // or below its best. The built-in version scores are ours too and count as they stand.
    const bool verified = bestScoreVerifies(parsed, level, key);
    if (!verified && parsed.bestIsNumber && parsed.bestText != "99") {
        debugLog("level " + std::to_string(level) + ": the stored best score " + parsed.bestText +
                 " does not match its integrity value and is not kept");
    }
    // Level 20 shows why these count: its built-in record has no best score but a 7 for the first
    // version. A run of 3 on version 2 therefore gives a best of 7, not 3.
    const std::array<int, 3> builtInScores = parseLevelRecord(builtInRecord(level)).record.scores;
    std::array<int, 3> counted = scores;
    for (std::size_t i = 0; i < 3; ++i) {
        if (static_cast<int>(i) + 1 == currentVersion) continue;  // the run's own score counts
        // Take a verified best of 5 and old scores 5, 9, 99 on a level without built-in scores.
        // After a run of 3 on version 1, the 9 lies above the signed best and is left out, so the
        // best stays 5.
        const bool vouched = verified && old.scores[i] <= old.best;
        if (!vouched && old.scores[i] != builtInScores[i]) counted[i] = kNoScore;
    }

    LevelRecord updated;
    // The old best enters on its own, so a verified best survives when the version that earned it
    // is cleared or overwritten.
    updated.best = newBestScore(verified ? old.best : kNoScore, counted);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& slot = slots[i];
        // The score goes with the arrangement: a cleared version must not keep a number that
        // nothing on the board explains.
        if (isEmptySlot(slot)) {
            updated.versions[i] = std::string(kEmptyVersion);
            updated.scores[i] = kNoScore;
        } else if (slot.find('+') != std::string::npos) {
            // A "+" would shift every later field of the record; keep the last stored
            // arrangement of this version rather than corrupt the record.
            debugLog("level " + std::to_string(level) + ": version " + std::to_string(i + 1) +
                     " cannot be stored (contains '+'); the previous one is kept");
            // The old score is kept along with the old arrangement; the new pts belongs to the
            // arrangement that could not be stored.
            updated.versions[i] = old.versions[i];
            updated.scores[i] = isEmptySlot(old.versions[i]) ? kNoScore : old.scores[i];
        } else {
            updated.versions[i] = slot;
            updated.scores[i] = scores[i];
        }
    }

    // Done after the best score is settled, so a fixed level still records a better run while its
    // versions and scores are put back to their set values.
    if (keepsOnlyBestScore(level)) {
        updated.versions = LevelRecord{}.versions;
        updated.scores = LevelRecord{}.scores;
    } else if (keepsBuiltInArrangement(level)) {
        const LevelRecord builtIn = parseLevelRecord(builtInRecord(level)).record;
        updated.versions = builtIn.versions;
        updated.scores = builtIn.scores;
    }
    return formatLevelRecord(updated, level, key);
}

// Turns kEmptyVersion into "", the spelling the data manager's slots use. updatedRecord() accepts
// both, so the slots can be handed straight back.
std::array<std::string, 3> versionSlots(const LevelRecord& record) {
    std::array<std::string, 3> slots;
    for (std::size_t i = 0; i < 3; ++i) {
        if (record.versions[i] != kEmptyVersion) slots[i] = record.versions[i];
    }
    return slots;
}

// Checks the record and the flag separately, so a store that has only one of the two gets the
// other without losing the first. The result tells whether anything was added; the store is saved
// either way.
bool ensureFirstStartRecords(SettingsStore& store, int totalLevels) {
    bool wrote = false;
    for (int level = 1; level <= totalLevels; ++level) {
        const std::string recordKey = levelRecordKey(level);
        if (!store.hasKey(recordKey)) {
            store.setString(recordKey, builtInRecord(level));
            wrote = true;
        }
        const std::string flagKey = cloudArrivalFlagKey(level);
        if (!store.hasKey(flagKey)) {
            store.setInt(flagKey, 0);
            wrote = true;
        }
    }
    store.save();
    return wrote;
}

// Tries "Backup-Level-7", then "Backup-Level-7-2" and so on up to "-50", and takes the first free
// key. Taken keys are compared on the way, so saving the same damaged text again uses no further
// key. False means that all fifty hold other texts.
bool backupUnreadableRecord(SettingsStore& store, int level, std::string_view text) {
    const std::string base = "Backup-" + levelRecordKey(level);
    for (int n = 1; n <= kMaxBackupsPerLevel; ++n) {
        const std::string key = n == 1 ? base : base + "-" + std::to_string(n);
        if (!store.hasKey(key)) {
            store.setString(key, text);
            debugLog(levelRecordKey(level) + " could not be read cleanly (" +
                     parseLevelRecord(text).problem + "); its text is kept under " + key);
            return true;
        }
        if (store.getString(key) == text) return true;  // this very text is already kept
    }
    debugLog(levelRecordKey(level) + " could not be read cleanly and every backup key is taken;" +
             " its text is not kept");
    return false;
}

bool saveLevelRecord(SettingsStore& store, int level, const std::array<std::string, 3>& slots,
                     int currentVersion, int pts, const IntegrityKey& key) {
    const std::string recordKey = levelRecordKey(level);
    const std::optional<std::string> old = store.getString(recordKey);
    // Must come before setString below, which overwrites the only copy of the damaged text. The
    // save goes ahead even if no backup key was free.
    if (old && !parseLevelRecord(*old).clean) backupUnreadableRecord(store, level, *old);
    store.setString(recordKey, updatedRecord(old ? std::string_view(*old) : kEmptyRecord, slots,
                                             currentVersion, pts, level, key));
    return store.save();
}

}  // namespace hm
