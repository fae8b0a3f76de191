#pragma once

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"

namespace hm {

class SoundPlayer;

// A diagnostic for the sound: Return starts the object's sound player again from the
// beginning, and every frame the player's playback time goes to the debug log, so a developer
// can hear a clip on demand and watch its clock run (or stall) line by line.
class ExampleClass : public Behaviour {
  public:
    ComponentRef<SoundPlayer> audioSource;

    void start() override;
    void update() override;
};

}  // namespace hm
