#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The module panel: its controls take taps only while it is in view, and its phase-mode
// control can be locked away.
class UnitMenuAnim : public Behaviour {
  public:
    ObjectRef locker, locker2;
    ObjectRef pModeButton;

    const MessageTable* messages() const override;
    void UnitKeysOn();
    void UnitKeysOff();
    void LockPMode() { lock(true); }
    void UnLockPMode() { lock(false); }

  private:
    void lock(bool locked);
};

}  // namespace hm
