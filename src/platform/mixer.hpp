#pragma once

#include <vector>

#include "platform/audio_device.hpp"

namespace hm {

// The players of an audio device and the sum of what they play. The SDL callback, the headless
// devices and the offline renderer all run this same code, so what a test hears in a WAV file
// is what a player hears from the speaker. Not thread-safe: the SDL device locks around it.
class Mixer {
  public:
    explicit Mixer(int outputRate = 48000);

    int outputRate() const { return rate_; }
    int addPlayer();
    int playerCount() const { return static_cast<int>(voices_.size()); }
    void apply(const AudioCommand& command);
    PlayerStatus status(int player) const;

    // Writes the next `frames` mono samples (clamped to -1..1) and moves every player on.
    void mix(float* out, int frames);
    // Moves every player on by `frames` samples without producing them.
    void advance(long long frames);

  private:
    struct Voice {
        ClipRef clip;
        double pos = 0;  // in the clip's samples
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        enum class State { Stopped, Playing, Paused } state = State::Stopped;
    };
    double step(const Voice& v) const;

    int rate_;
    std::vector<Voice> voices_;
};

}  // namespace hm
