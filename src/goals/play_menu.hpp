#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The play panel around the board: the run controls, the bar set that matches the level's
// number of collectors, and the results panel; it also shows and hides the palette.
class PlayMenu : public Behaviour {
  public:
    ObjectRef Bar1, Bar2, Bar3;
    ObjectRef Icons;
    ObjectRef LevelUnitsAnim;
    std::vector<ObjectRef> collectors;

    const MessageTable* messages() const override;
    void Init();
    void ActivateLevelUnitsAnim();
    void DeactivateLevelUnitsAnim();
    void ActivateIcons();
    void DeactivateIcons();
    void StartCalc();
    void PlayKeysOn() { setKeys(true); }
    void PlayKeysOff() { setKeys(false); }

  private:
    void setKeys(bool on);
};

// Switches every trigger area below the object on or off (the object's own included), so that
// a panel that is moving or out of view takes no taps.
void setKeysBelow(GameObject& root, bool on);

}  // namespace hm
