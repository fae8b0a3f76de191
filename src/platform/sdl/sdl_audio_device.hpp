#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"
#include "platform/mixer.hpp"

namespace hm {

// Sound through SDL2: the mixer runs in SDL's audio callback, and every command from the game
// takes the device's lock for the moment it changes a player.
class SdlAudioDevice final : public AudioDevice {
  public:
    // The default output. Where there is none (no sound card, or SDL_AUDIODRIVER names a
    // driver that will not start) SDL's dummy driver is tried, which keeps the players' clock
    // running without a sound; failing that, a device that only keeps the players' state. One
    // log line says which it came to; this never throws and never waits on a missing card.
    static std::unique_ptr<AudioDevice> open(std::string* note = nullptr);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int createPlayer() override;
    void apply(const AudioCommand& command) override;
    PlayerStatus status(int player) const override;

    int sampleRate() const { return mixer_.outputRate(); }
    int channels() const { return channels_; }
    const std::string& driver() const { return driver_; }

  private:
    SdlAudioDevice(SDL_AudioDeviceID id, int rate, int channels, std::string driver);
    static void callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID id_;
    int channels_;
    std::string driver_;
    Mixer mixer_;
    std::vector<float> mono_;
};

}  // namespace hm
