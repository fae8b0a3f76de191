#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class SettingsStore;

// The cloud download panel: its "Download" tap merges every waiting cloud copy at once, and
// four seconds later the camera returns to the level select, which then shows the merged
// records. Board and button input stay off from the tap until the view change that follows has
// ended, so nothing can be edited or opened while the records change under it.
class CloudDownload : public Behaviour {
  public:
    static constexpr float kWaitSeconds = 4.0f;

    ObjectRef sync;      // the download control, hidden once the download starts
    ObjectRef syncAnim;  // shown while the download runs
    float timer = 0;
    bool syncStart = false;

    const MessageTable* messages() const override;
    void update() override;
    // Idle until the download starts; the four seconds after it are stepped one by one.
    int quietFrames(float, int) const override { return syncStart ? 0 : kAlwaysQuiet; }
    void StartSync();
};

// True while a received cloud copy of any level waits to be merged (its arrival flag is 1).
bool cloudCopyWaits(const SettingsStore& store);

// The main menu's way to the download panel: the button is shown while a copy waits. The data
// manager tells it ("RefreshCloudDownload") when copies arrive and when the merge has cleared
// the flags.
class CloudDownloadButton : public Behaviour {
  public:
    ObjectRef button;

    void start() override { RefreshCloudDownload(); }
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void RefreshCloudDownload();
};

}  // namespace hm
