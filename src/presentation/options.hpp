#pragma once

#include <array>
#include <cstdint>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/physics.hpp"

namespace hm {

// The options window: two volume scales of eleven steps, for the effects and the music, kept in
// the settings store. While the window is open the game stands still (time scale 0); closing it
// gives back the time scale it found.
class Options : public Behaviour {
  public:
    static constexpr int kLevels = 11;  // 0 to 10

    std::uint32_t buttons = 8192;  // the controls layer
    ComponentRef<TriggerArea> tap1;
    Vec2 pos{};
    float currentTimeScale = 1;
    int currentSoundVolume = 0;
    int currentMusicVolume = 0;
    // One picture per volume level; only the one of the current level is shown.
    std::array<ObjectRef, kLevels> soundBar{};
    std::array<ObjectRef, kLevels> musicBar{};

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    // Stores both volumes, tells the sound manager, and shows the matching bar pictures.
    void SetVolume();

  private:
    void press(const std::string& name);
};

// The level k named by "<prefix>k" for k from 0 to 10, or -1.
int volumeLevelIn(std::string_view name, std::string_view prefix);

}  // namespace hm
