/*
 * Fills the level select screen from the stored records. On start it collects the record and
 * arrival flag of each level, lets evaluateProgress() judge them together, and copies the result
 * into the public fields. Those fields then drive the download control, the score label and the
 * messages sent to the tagged level buttons. The label is looked up in awake(), so that must run
 * before start() for the total to appear.
 */
#include "persistence/levels_menu.hpp"

#include <string>

#include "board/board_names.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/level_button.hpp"
#include "persistence/progress.hpp"
#include "platform/message_table.hpp"
#include "platform/render_components.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {

void LevelsMenu::awake() {
    if (GameObject* o = scene().get(Score)) ScoreText = o->get<TextLabel>();
}

const MessageTable* LevelsMenu::messages() const {
    static const MessageTable table = MessageTable::of<LevelsMenu>({
        {"ShowCloudDownload", &LevelsMenu::ShowCloudDownload},
    });
    return &table;
}

void LevelsMenu::start() {
    DownloadReady = 0;
    LevelMaxScore = 0;
    SolvedLevelsCounter = 0;
    LevelScoreArray.fill(kNoScore);
    GameObject* dmObject = scene().findWithTag(board::kTagDataManager);
    DataManager* dm = dmObject ? dmObject->get<DataManager>() : nullptr;
    const IntegrityKey key = dm ? dm->integrityKey : IntegrityKey{};

    std::vector<std::string> records;
    std::vector<long long> flags;
    const SettingsStore* store = world().settings();
    // Level n lands at index n - 1 in both lists, so level 12 is entry 11; the button loop below
    // relies on the same shift.
    for (int n = 1; n <= kLevelCount; ++n) {
        // Without a settings store the built-in records stand in, so the screen still fills.
        records.push_back(store ? store->getString(levelRecordKey(n), std::string(builtInRecord(n)))
                                : std::string(builtInRecord(n)));
        flags.push_back(store ? store->getInt(cloudArrivalFlagKey(n), 0) : 0);
    }
    // Unlocking is decided below from each button's own count.
    const Progress progress = evaluateProgress(records, flags, key, {});
    for (int i = 0; i < kLevelCount; ++i)
        LevelScoreArray[static_cast<std::size_t>(i)] =
            progress.levels[static_cast<std::size_t>(i)].best;
    LevelMaxScore = progress.total;
    SolvedLevelsCounter = progress.solved;
    DownloadReady = progress.downloadReady ? 1 : 0;

    if (GameObject* b = scene().get(CloudDownload)) b->setActive(DownloadReady == 1);
    if (TextLabel* t = ScoreText.get()) t->text = std::to_string(LevelMaxScore);
    reportGrownTotal(world(), LevelMaxScore);
    go.clear();
    for (GameObject* b : scene().findAllWithTag(kTagLevelButton)) {
        go.push_back(b->ref());
        auto* button = b->get<LevelButton>();
        // The range check guards the index below: a Level of 0 would read entry -1. Such a button
        // is still kept in go.
        if (!button || button->Level < 1 || button->Level > kLevelCount) continue;
        const int best = LevelScoreArray[static_cast<std::size_t>(button->Level - 1)];
        // A solved level opens whatever its threshold. An unsolved one needs enough solved levels:
        // with LevelsToOpen 10 and 9 solved, the button gets no message.
        if (best == kNoScore && SolvedLevelsCounter >= button->LevelsToOpen)
            scene().send(*b, "OpenLevel");
        else if (best != kNoScore) {
            scene().send(*b, "OpenSolvedLevel", best);
            // Only a best the integrity value vouches for can earn the par mark.
            const std::size_t i = static_cast<std::size_t>(button->Level - 1);
            if (progress.levels[i].verified)
                scene().send(
                    *b, "ShowBestModules",
                    bestSolutionModules(parseLevelRecord(records[i]).record, button->LUnits)
                        .value_or(0));
        }
    }
}

void LevelsMenu::ShowCloudDownload() {
    if (GameObject* b = scene().get(CloudDownload)) b->setActive(true);
}

}  // namespace hm
