// Cloud sync of the level records: parking received copies, the download and its merge, and
// the upload of every record the player has changed.
#include "persistence/cloud_sync.hpp"

#include <charconv>

#include "board/board_names.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/log.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

std::vector<std::string_view> fieldsOf(std::string_view text) {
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

constexpr std::string_view kLevelPrefix = "Level-";
constexpr const char* kTagLevelsMenu = "LevelsMenu";

}  // namespace

std::string cloudCopyKey(int level) {
    return "CloudTemp-" + std::to_string(level);
}

std::optional<int> cloudKeyLevel(std::string_view key) {
    if (!key.starts_with(kLevelPrefix)) return std::nullopt;
    const std::string_view digits = key.substr(kLevelPrefix.size());
    if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
    int level = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (level < 1 || level > kLevelCount) return std::nullopt;
    return level;
}

bool isUntouchedRecord(std::string_view record) {
    for (int level : {1, 14, 20, 47})
        if (record == builtInRecord(level)) return true;
    return false;
}

std::string unusableCloudCopy(std::string_view copy) {
    const std::vector<std::string_view> fields = fieldsOf(copy);
    const ParsedRecord parsed = parseLevelRecord(copy);
    if (!parsed.bestIsNumber) return "its best score is not a number";
    if (fields.size() < 7)
        return "it has " + std::to_string(fields.size()) + " fields, fewer than 7";
    if (parsed.record.best != kNoScore && fields.size() < 8)
        return "its best score has no integrity field";
    return "";
}

CloudMerge mergeCloudCopy(std::string_view copy, std::string_view local, int level,
                          const IntegrityKey& key) {
    CloudMerge merge;
    merge.problem = unusableCloudCopy(copy);
    if (!merge.problem.empty()) return merge;
    const std::vector<std::string_view> c = fieldsOf(copy);
    const std::vector<std::string_view> l = fieldsOf(local);
    const ParsedRecord localParsed = parseLevelRecord(local);
    const ParsedRecord copyParsed = parseLevelRecord(copy);
    const int cloudBest = copyParsed.record.best;
    // A local best that cannot be read is no score: the copy's one, if any, takes its place.
    const int localBest = localParsed.bestIsNumber ? localParsed.record.best : kNoScore;
    const std::string_view localIntegrity = l.size() > 7 ? l[7] : std::string_view();
    merge.cloudScore = cloudBest;
    merge.localScore = localBest;

    // Which best wins is decided on verified scores only. A copy from elsewhere may carry any
    // score: taking one whose integrity value does not match would store a forged best, so it
    // counts as no score and the local best stays as it is. A local best that does not verify
    // is no score either when the copy brings a verified one, which then takes its place.
    const bool cloudVerified = bestScoreVerifies(copyParsed, level, key);
    merge.cloudBestRefused = cloudBest != kNoScore && !cloudVerified;
    const int a = cloudVerified ? cloudBest : kNoScore;
    const int b =
        cloudVerified && !bestScoreVerifies(localParsed, level, key) ? kNoScore : localBest;

    std::string_view integrity;
    bool hasIntegrity = true;
    int best = kNoScore;
    if (a != kNoScore && b != kNoScore) {
        if (a > b) {
            best = a;
            integrity = c[7];
        } else {
            best = a < b ? b : a;
            integrity = localIntegrity;
        }
    } else if (a == kNoScore && b != kNoScore) {
        best = b;
        integrity = localIntegrity;
    } else if (a != kNoScore) {
        best = a;
        integrity = c[7];
    } else {
        hasIntegrity = false;
    }

    merge.record = std::to_string(best);
    for (std::size_t i = 1; i <= 6; ++i) {
        merge.record += '+';
        merge.record += c[i];
    }
    if (hasIntegrity) {
        merge.record += '+';
        merge.record += integrity;
    }
    merge.merged = true;
    return merge;
}

std::vector<CloudLevelStatus> cloudStatus(const SettingsStore& settings, const CloudStore& cloud,
                                          int totalLevels) {
    std::vector<CloudLevelStatus> rows;
    for (int level = 1; level <= totalLevels; ++level) {
        CloudLevelStatus row;
        row.level = level;
        row.local = settings.getString(levelRecordKey(level), builtInRecord(level));
        row.cloud = cloud.read(levelRecordKey(level));
        row.waiting = settings.getInt(cloudArrivalFlagKey(level), 0) == 1;
        row.differs = row.cloud && *row.cloud != row.local;
        row.notUploaded = !row.cloud && !isUntouchedRecord(row.local);
        if (row.waiting || row.differs || row.notUploaded) rows.push_back(std::move(row));
    }
    return rows;
}

// --- the data manager's side -------------------------------------------------------------

void DataManager::onEnable() {
    subscribeToCloud();
}

void DataManager::subscribeToCloud() {
    CloudStore* cloud = world().cloud();
    if (!cloud || cloudSubscription_) return;
    cloudSubscription_ =
        cloud->subscribe([this](bool success) { OnKeyValueStoreInitialised(success); },
                         [this](int reason, const std::vector<std::string>* keys) {
                             OnKeyValueStoreChanged(reason, keys);
                         });
    subscribedTo_ = cloud;
}

void DataManager::onDisable() {
    if (cloudSubscription_ && subscribedTo_ == world().cloud() && subscribedTo_)
        subscribedTo_->unsubscribe(cloudSubscription_);
    cloudSubscription_ = 0;
    subscribedTo_ = nullptr;
}

void DataManager::OnKeyValueStoreInitialised(bool success) {
    if (!success) debugLog("cloud: the store could not be initialised");
}

void DataManager::OnKeyValueStoreChanged(int /*reason*/, const std::vector<std::string>* keys) {
    if (!keys) return;
    SettingsStore* store = world().settings();
    CloudStore* cloud = world().cloud();
    if (store && cloud) {
        for (const std::string& key : *keys) {
            const std::optional<int> level = cloudKeyLevel(key);
            if (!level) {
                debugLog("cloud: ignored a change of \"" + key + "\": not a level record key");
                continue;
            }
            const std::optional<std::string> copy = cloud->read(key);
            if (!copy) {
                debugLog("cloud: ignored a change of " + key + ": the store holds no text for it");
                continue;
            }
            if (const std::string problem = unusableCloudCopy(*copy); !problem.empty()) {
                debugLog("cloud: ignored the copy of " + key + ": " + problem);
                continue;
            }
            store->setInt(cloudArrivalFlagKey(*level), 1);
            store->setString(cloudCopyKey(*level), *copy);
        }
        // The store will not report these keys again: a parked copy lost to a crash before the
        // next save would be gone for good, and the next upload would overwrite the newer cloud
        // copy with the older local record. Saved in this frame's update, once however many
        // events came.
        if (!keys->empty()) parkedUnsaved_ = true;
    }
    if (GameObject* menu = scene().findWithTag(kTagLevelsMenu))
        scene().send(*menu, "ShowCloudDownload");
    // The main menu outlives every change: it looks at the flags, so a change that parked
    // nothing shows nothing there.
    if (GameObject* menu = scene().findWithTag(kTagMainMenu))
        scene().send(*menu, "RefreshCloudDownload");
}

void DataManager::update() {
    if (!parkedUnsaved_) return;
    parkedUnsaved_ = false;
    if (SettingsStore* store = world().settings(); store && !store->save())
        debugLog("cloud: the received copies could not be written to the store");
}

void DataManager::CloudUpload() {
    SettingsStore* store = world().settings();
    CloudStore* cloud = world().cloud();
    if (!store || !cloud) return;
    for (int level = 1; level <= TotalLevels; ++level) {
        const std::string key = levelRecordKey(level);
        const std::optional<std::string> record = store->getString(key);
        if (record && !isUntouchedRecord(*record)) cloud->write(key, *record);
    }
}

void DataManager::CloudDownload() {
    SettingsStore* store = world().settings();
    if (!store) return;
    for (int level = 1; level <= TotalLevels; ++level) {
        if (store->getInt(cloudArrivalFlagKey(level), 0) != 1) continue;
        const std::string copy = store->getString(cloudCopyKey(level), "");
        debugLog("CloudTemp- = " + copy);
        const std::string localKey = levelRecordKey(level);
        const std::string local = store->getString(localKey, builtInRecord(level));
        debugLog("Current Level = " + std::to_string(level));
        const CloudMerge merge = mergeCloudCopy(copy, local, level, integrityKey);
        if (merge.merged) {
            debugLog("cloudScore= " + std::to_string(merge.cloudScore));
            debugLog("localScore= " + std::to_string(merge.localScore));
            if (merge.cloudBestRefused)
                debugLog("cloud: the best score of the copy of level " + std::to_string(level) +
                         " does not match its integrity value; the local best stays");
            debugLog("newString= " + merge.record);
            // What could not be read is kept before it is replaced, as SaveLevel does.
            if (!parseLevelRecord(local).clean) backupUnreadableRecord(*store, level, local);
            store->setString(localKey, merge.record);
        } else {
            debugLog("cloud: the copy of level " + std::to_string(level) +
                     " is not merged: " + merge.problem);
        }
        store->setInt(cloudArrivalFlagKey(level), 0);
    }
    if (!store->save())
        debugLog("CloudDownload: the merged records could not be written to the store");
    // Nothing waits any more: the main menu, which outlives the merge, hides its button.
    if (GameObject* menu = scene().findWithTag(kTagMainMenu))
        scene().send(*menu, "RefreshCloudDownload");
    if (GameObject* self = scene().findWithTag(board::kTagDataManager))
        scene().send(*self, "CloudUpload");
}

}  // namespace hm
