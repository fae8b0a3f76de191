#pragma once

#include "platform/audio_device.hpp"
#include "platform/mixer.hpp"

namespace hm {

// Sound without a sound card: the players keep their state and move on with the world's frames
// (a clip ends, a loop wraps, a paused track stays where it was), but nothing is heard. What
// the game runs on when no audio device can be opened, and in every test that does not listen.
class NullAudioDevice : public AudioDevice {
  public:
    explicit NullAudioDevice(int sampleRate = 48000) : mixer_(sampleRate) {}

    int createPlayer() override { return mixer_.addPlayer(); }
    void apply(const AudioCommand& command) override { mixer_.apply(command); }
    PlayerStatus status(int player) const override { return mixer_.status(player); }
    void beginFrame(long long frame, float seconds) override;

    int sampleRate() const { return mixer_.outputRate(); }
    long long frame() const { return frame_; }
    // Where the current frame starts, in output samples since the device was made.
    long long frameStartSample() const { return frameStart_; }
    // Where the current frame ends: every sample the world has asked for so far.
    long long clockSample() const;

  private:
    Mixer mixer_;
    long long frame_ = 0;
    long long frameStart_ = 0;
    double nextStartSeconds_ = 0;
};

}  // namespace hm
