#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The cloud download panel: its "Download" tap merges every waiting cloud copy at once, and
// four seconds later the camera returns to the level select, which then shows the merged
// records.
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

}  // namespace hm
