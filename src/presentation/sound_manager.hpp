#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/sound_player.hpp"

namespace hm {

// Every sound is a named request to this object. Six effect players are used in turn, so up to
// six effects overlap, and a seventh plays the music. Most effects follow the game's speed:
// their pitch is the time scale at the moment they are asked for, so a fast run sounds fast and
// a game held still by an options window makes them silent.
class SoundManager : public Behaviour {
  public:
    static constexpr const char* kSoundVolumeKey = "currentSoundVolume";
    static constexpr const char* kMusicVolumeKey = "currentMusicVolume";
    static constexpr int kDefaultVolume = 5;

    ComponentRef<SoundPlayer> audio1, audio2, audio3, audio4, audio5, audio6;
    ComponentRef<SoundPlayer> music;
    ComponentRef<SoundPlayer> currentAudioSource;
    int c = 0;  // the effect player that becomes current next
    int b = 0;  // step of the servo alternation

    ClipRef servo1, servo2, servo3, servo4, servoFinish, servoSpin, servoMover, collector, drag,
        drop, error, select, orderChange, switchChange, rotateButton, playButton, stopButton,
        speedPlayButton, stepPlayButton, levelButton, calc, transition, levelSuccess, delete_,
        options, pMode, partChange, combine;
    ClipRef Track;

    void awake() override;
    const MessageTable* messages() const override;

    // Reads both volumes from the store into the players, clicks, and pauses or resumes the
    // music to match.
    void SetVolume();

    // How many times each request was made; what tests of other parts listen to.
    int count(const std::string& request) const;
    void clearCounts() { counts_.clear(); }

    // Every request this object answers, in no particular order.
    static std::vector<std::string> requestNames();

    // One row of the request table: its clip, its pitch rule, whether it moves the rotation on.
    struct Request;

  private:
    void play(const Request& r);
    void advanceRotation();
    // The six effect players' references, in the order requests rotate through them.
    std::array<const ComponentRef<SoundPlayer>*, 6> effectRefs() const {
        return {&audio1, &audio2, &audio3, &audio4, &audio5, &audio6};
    }
    std::array<SoundPlayer*, 6> effects() const;
    void readVolumes(int& sound, int& musicVolume) const;

    // By the request's row in the table of requests; empty until the first request.
    std::vector<int> counts_;
};

}  // namespace hm
