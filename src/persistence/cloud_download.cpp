#include "persistence/cloud_download.hpp"

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* CloudDownload::messages() const {
    static const MessageTable table =
        MessageTable::of<CloudDownload>({{"StartSync", &CloudDownload::StartSync}});
    return &table;
}

void CloudDownload::StartSync() {
    // The input handlers (dragging, placing, commands) are switched off here once they live on
    // the main camera; the screen fader switches them on again after the next view change.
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
        syncStart = false;
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "MoveToPos", std::string("LevelSelect"));
    }
}

}  // namespace hm
