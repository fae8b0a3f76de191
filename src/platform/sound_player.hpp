#pragma once

#include <string>

#include "platform/audio_device.hpp"
#include "platform/component.hpp"

namespace hm {

// A sound player on an object: a clip with volume, pitch and loop, played through the world's
// audio device. Without a device it still keeps what it was told (clip, volume, pitch, whether
// it was started or paused), so game logic behaves the same with sound or without.
class SoundPlayer : public Component {
  public:
    ~SoundPlayer() override;

    void setClip(ClipRef clip);
    const ClipRef& clip() const { return clip_; }
    std::string clipName() const { return clip_ ? clip_->name : std::string(); }
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }

    // From the beginning of the clip, cutting off whatever was playing; a paused player goes
    // on from where it was paused instead.
    void play();
    void pause();
    void stop();
    bool isPlaying() const;
    bool isPaused() const;
    double time() const;

  private:
    AudioDevice* device();
    const AudioDevice* boundDevice() const;
    void send(AudioCommand::Kind kind, float value = 0);

    ClipRef clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    enum class State { Stopped, Playing, Paused } state_ = State::Stopped;
    AudioDevice* bound_ = nullptr;
    int id_ = -1;
};

}  // namespace hm
