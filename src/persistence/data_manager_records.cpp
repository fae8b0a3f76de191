// The level-record side of the data manager: first start, opening a level from its record and
// storing the record when the level is left or completed.
#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "persistence/notice_window.hpp"
#include "platform/cloud_store.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {
// Held in the World's state rather than in the DataManager, so both numbers are there even without
// a data manager. currentLevel starts at 0, outside the 1..TotalLevels range, so SaveLevel stores
// nothing until LoadLevel has set it.
struct RecordState {
    int currentLevel = 0;
    int lastScore = 0;
};
}  // namespace

int& DataManager::currentLevel(World& world) {
    return world.state<RecordState>().currentLevel;
}
int& DataManager::lastScore(World& world) {
    return world.state<RecordState>().lastScore;
}

void DataManager::start() {
    // Adds only the keys that are absent, so a later start leaves existing progress as it is. It
    // runs before the cloud store is initialised, so the records exist by the time cloud events
    // can come in.
    if (SettingsStore* store = world().settings()) ensureFirstStartRecords(*store, TotalLevels);
    // A damaged records file was replaced when the store was opened: the player is told where
    // the old one went, or would think every level lost.
    reportKeptAsideSettings(world());
    // Subscribed before initialise(), or an event raised during initialisation would find no
    // handler.
    subscribeToCloud();
    if (CloudStore* cloud = world().cloud()) cloud->initialise();
    LogIn();
}

void DataManager::LoadLevel(int level) {
    setShown(world(), CopyButton, true);
    setShown(world(), PasteButton, false);
    copyBuffer.clear();
    ShowA();
    strA = strB = strC = "E";
    currentLevel(world()) = level;
    loadError.clear();
    Resources* resources = world().resources();
    Expected<Template> t = resources ? resources->loadLevel("Levels/Level-" + std::to_string(level))
                                     : Expected<Template>(Failure{"no level resources"});
    if (!t) {
        loadError = t.error();
        debugLog("LoadLevel: " + loadError);
        strA = strB = strC = "";
        return;
    }
    // The level's own objects go into the scene first; OpenVersion, the last step, then adds the
    // stored arrangement.
    scene().instantiate(*t);
    std::string record(kEmptyRecord);
    if (SettingsStore* store = world().settings())
        record = store->getString(levelRecordKey(level), builtInRecord(level));
    // A record that is not clean is still used for whatever could be read from it, with defaults
    // for the rest. Here it is only logged; its text is backed up when the level is next saved.
    const ParsedRecord parsed = parseLevelRecord(record);
    if (!parsed.clean)
        debugLog("LoadLevel: level " + std::to_string(level) + " record: " + parsed.problem);
    const auto slots = versionSlots(parsed.record);
    strA = slots[0];
    strB = slots[1];
    strC = slots[2];
    currentVersion = 1;
    strToLoad = strA;
    OpenVersion();
}

void DataManager::SaveLevel(int pts) {
    Save(4);
    const int level = currentLevel(world());
    SettingsStore* store = world().settings();
    if (!store || level < 1 || level > TotalLevels) return;
    if (!saveLevelRecord(*store, level, {strA, strB, strC}, currentVersion, pts, integrityKey))
        debugLog("SaveLevel: level " + std::to_string(level) +
                 " could not be written to the store");
    // Read back instead of reusing pts, because the stored numbers can differ. With a verified
    // best of 8, a run of 5 leaves maxPts at 8, and a fixed level does not keep the run's version
    // score at all.
    const ParsedRecord now =
        parseLevelRecord(store->getString(levelRecordKey(level), kEmptyRecord));
    maxPts = now.record.best;
    ptsA = now.record.scores[0];
    ptsB = now.record.scores[1];
    ptsC = now.record.scores[2];
    if (GameObject* self = scene().findWithTag(board::kTagDataManager))
        scene().send(*self, "CloudUpload");
}

}  // namespace hm
