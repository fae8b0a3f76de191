/*
 * Runs a timed wait around a cloud download and shows or hides a button by whether a level's
 * arrival flag is set. StartSync switches off editing, swaps the panel's objects, arms the wait
 * and messages the data manager. From then on update adds up time and, past kWaitSeconds, sends
 * the camera to the level select. That return depends on the clock alone, not on an answer from
 * the download.
 */
#include "presentation/cloud_download.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "persistence/level_record.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* CloudDownload::messages() const {
    static const MessageTable table =
        MessageTable::of<CloudDownload>({{"StartSync", &CloudDownload::StartSync}});
    return &table;
}

void CloudDownload::StartSync() {
    // The screen fader switches them on again at the end of the view change that follows.
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera)) {
        if (auto* d = cam->get<Drag>()) d->setEnabled(false);
        if (auto* d = cam->get<Drop>()) d->setEnabled(false);
        if (auto* b = cam->get<Buttons>()) b->setEnabled(false);
    }
    setShown(world(), sync, false);
    setShown(world(), syncAnim, true);
    syncStart = true;
    if (GameObject* dm = scene().findWithTag(board::kTagDataManager))
        scene().send(*dm, "CloudDownload");
}

void CloudDownload::update() {
    if (!syncStart) return;
    // By the player's clock: an options window stops game time, and the panel must still return.
    timer += world().time().unscaledDeltaTime();
    if (timer > kWaitSeconds) {
        // Cleared before the message is sent, so that later frames do not send it again.
        syncStart = false;
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "MoveToPos", std::string("LevelSelect"));
    }
}

// One flag equal to 1 is enough; a level with no stored flag reads as 0.
bool cloudCopyWaits(const SettingsStore& store) {
    for (int n = 1; n <= kLevelCount; ++n)
        if (store.getInt(cloudArrivalFlagKey(n), 0) == 1) return true;
    return false;
}

const MessageTable* CloudDownloadButton::messages() const {
    static const MessageTable table = MessageTable::of<CloudDownloadButton>({
        {"RefreshCloudDownload", &CloudDownloadButton::RefreshCloudDownload},
    });
    return &table;
}

void CloudDownloadButton::RefreshCloudDownload() {
    const SettingsStore* store = world().settings();
    // Without a settings store the button is hidden.
    if (GameObject* b = scene().get(button)) b->setActive(store && cloudCopyWaits(*store));
}

}  // namespace hm
