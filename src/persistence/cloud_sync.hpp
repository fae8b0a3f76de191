#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_config.hpp"

namespace hm {

// The main menu's tag: it shows the cloud download button while a copy waits.
inline constexpr const char* kTagMainMenu = "MainMenu";

class SettingsStore;
class CloudStore;

// Settings key of the last received cloud copy of a level ("CloudTemp-12").
std::string cloudCopyKey(int level);

// The level a cloud key names: exactly "Level-" and a level number 1 to 121 in plain decimal.
std::optional<int> cloudKeyLevel(std::string_view key);

// True for the four texts a level starts with (the empty record and the built-in records of
// levels 14, 20 and 47), whichever level holds it: such a record is never uploaded.
bool isUntouchedRecord(std::string_view record);

// Whether a received copy can be merged at all: at least the seven fields every case takes,
// a best score that is a plain decimal number, and the integrity field when that best score
// is a real one (it may be the one kept). "" when usable, else why not.
std::string unusableCloudCopy(std::string_view copy);

struct CloudMerge {
    bool merged = false;  // false: the copy was unusable and the local record stays as it is
    std::string problem;  // why not, when not merged
    std::string record;   // the new record
    int cloudScore = 99;  // a: field 0 of the copy
    int localScore = 99;  // b: field 0 of the local record, 99 when it has none or is unreadable
    // The copy's best score is a real one but its integrity value does not match, so it was
    // not taken.
    bool cloudBestRefused = false;
};

// The merge of a received copy C with the local record L of `level`. The better best score
// survives with the integrity value that came with it (a real score beats 99; on a tie the
// local one stays); the three versions and their scores always come from C. Only a verified
// best takes part on the cloud's side: a copy whose best does not verify never replaces the
// local best, whose value and integrity value stay. A local best that does not verify gives
// way to a verified cloud one, whichever is larger.
CloudMerge mergeCloudCopy(std::string_view copy, std::string_view local, int level,
                          const IntegrityKey& key);

// What `cloud status` shows per level: the levels whose cloud text differs from the local
// record (never-uploaded untouched records left out) or that wait to be merged.
struct CloudLevelStatus {
    int level = 0;
    bool waiting = false;      // arrival flag 1: a received copy waits for the download
    bool differs = false;      // the cloud holds another text than the local record
    bool notUploaded = false;  // the local record is a player's and the cloud has none
    std::optional<std::string> cloud;
    std::string local;
};
std::vector<CloudLevelStatus> cloudStatus(const SettingsStore& settings, const CloudStore& cloud,
                                          int totalLevels = 121);

}  // namespace hm
