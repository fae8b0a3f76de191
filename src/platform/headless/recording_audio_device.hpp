#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/null_audio_device.hpp"

namespace hm {

// A device that writes down every command with the frame and output sample it came on, and can
// mix that log offline into samples, so tests and tools hear a session without a sound card.
// Given another device, it passes every command on to it as well (a window that plays aloud
// and records what it played).
class RecordingAudioDevice : public NullAudioDevice {
  public:
    struct Entry {
        long long frame = 0;
        long long sample = 0;
        AudioCommand command;
    };

    explicit RecordingAudioDevice(int sampleRate = 48000, AudioDevice* passThrough = nullptr)
        : NullAudioDevice(sampleRate), passThrough_(passThrough) {}

    int createPlayer() override;
    void apply(const AudioCommand& command) override;
    void beginFrame(long long frame, float seconds) override;

    const std::vector<Entry>& log() const { return log_; }
    // The Play commands, each with the name of the clip its player held.
    struct Start {
        long long frame = 0;
        long long sample = 0;
        int player = 0;
        std::string clip;
        float pitch = 1;
        float volume = 1;
    };
    std::vector<Start> starts() const;

    // The mix of everything logged, from the device's creation, `samples` long.
    std::vector<float> render(long long samples) const;
    // The mix up to the end of the current frame.
    std::vector<float> render() const { return render(clockSample()); }
    // That mix as a WAV file, for a person to listen to.
    bool saveWav(const std::filesystem::path& file, std::string* error = nullptr) const;

  private:
    AudioDevice* passThrough_;
    std::vector<int> passIds_;
    std::vector<Entry> log_;
};

}  // namespace hm
