#include "presentation/example_class.hpp"

#include <sstream>

#include "platform/log.hpp"
#include "platform/sound_player.hpp"
#include "platform/world.hpp"

namespace hm {

void ExampleClass::start() {
    audioSource = gameObject().get<SoundPlayer>();
}

void ExampleClass::update() {
    SoundPlayer* player = audioSource.get();
    if (!player) return;
    if (world().input().returnWentDown) {
        // Stop first: play() on a paused player would go on where it was, not from the start.
        player->stop();
        player->play();
    }
    std::ostringstream line;
    line << static_cast<float>(player->time());
    debugLog(line.str());
}

}  // namespace hm
