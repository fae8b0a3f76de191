/*
 * Plays sound by having SDL's audio callback pull mono samples from a mixer and copy them to each
 * output channel. Opening tries the configured driver, then SDL's dummy driver, then settles for a
 * NullAudioDevice, so the caller gets a device in each case. The callback and the game's calls
 * share mixer_, which is why createPlayer, apply and status hold the device lock while they use
 * it.
 */
#include "platform/sdl/sdl_audio_device.hpp"

#include <algorithm>

#include "platform/headless/null_audio_device.hpp"
#include "platform/log.hpp"
#include "platform/sdl/sdl_runtime.hpp"

namespace hm {
namespace {

constexpr int kRate = 48000;

// Opens SDL's audio with whatever driver the hints name; 0 and the reason when it cannot.
SDL_AudioDeviceID openOutput(SDL_AudioSpec& have, void* self, SDL_AudioCallback cb,
                             std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: an effect follows its cause without a lag one can hear
    want.callback = cb;
    want.userdata = self;
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        why = SDL_GetError();
        // SDL counts subsystem starts: a successful open keeps its count until the destructor, a
        // failed one gives it back here so the next attempt can choose a driver afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return id;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(SDL_AudioDeviceID id, int rate, int channels, std::string driver)
    : id_(id), channels_(std::max(channels, 1)), driver_(std::move(driver)), mixer_(rate) {}

std::unique_ptr<AudioDevice> SdlAudioDevice::open(std::string* note) {
    auto say = [&](const std::string& line) {
        debugLog(line);
        if (note) *note = line;
    };
    std::string why;
    if (!SdlRuntime::ensureCore(&why)) {
        say("no audio (" + why + "); the game plays silent");
        return std::make_unique<NullAudioDevice>();
    }
    // The callback needs the device's address before SDL knows the rate it will get, so the
    // device is made first and told the rate afterwards.
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(0, kRate, 2, ""));
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = openOutput(have, dev.get(), &SdlAudioDevice::callback, why);
    std::string fallbackWhy;
    if (id == 0) {
        // The second attempt overwrites why, so the first reason is kept for the log line.
        fallbackWhy = why;
        // The override priority beats an SDL_AUDIODRIVER setting from the environment; the hint is
        // reset after the attempt so that it does not affect later opens.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        id = openOutput(have, dev.get(), &SdlAudioDevice::callback, why);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (id == 0) {
        say("no audio device (" + fallbackWhy + "; dummy driver: " + why +
            "); the game plays silent");
        return std::make_unique<NullAudioDevice>();
    }
    // SDL opens devices paused, so these fields can change without the lock until
    // SDL_PauseAudioDevice starts the callback. Rate and channels may differ from the request, as
    // the open flags permit.
    dev->id_ = id;
    dev->channels_ = std::max<int>(have.channels, 1);
    dev->driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    dev->mixer_ = Mixer(have.freq);
    if (!fallbackWhy.empty()) say("no audio device (" + fallbackWhy + "); the game plays silent");
    SDL_PauseAudioDevice(id, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (id_ == 0) return;
    // Closing ends the callback before mixer_ and mono_, which it uses, are destroyed after this
    // body.
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioDevice::createPlayer() {
    SDL_LockAudioDevice(id_);
    const int p = mixer_.addPlayer();
    SDL_UnlockAudioDevice(id_);
    return p;
}

void SdlAudioDevice::apply(const AudioCommand& command) {
    SDL_LockAudioDevice(id_);
    mixer_.apply(command);
    SDL_UnlockAudioDevice(id_);
}

PlayerStatus SdlAudioDevice::status(int player) const {
    SDL_LockAudioDevice(id_);
    const PlayerStatus s = mixer_.status(player);
    SDL_UnlockAudioDevice(id_);
    return s;
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int len) {
    auto& d = *static_cast<SdlAudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // len counts bytes: 4096 bytes in stereo are 4096 / 4 / 2 = 512 frames.
    const int frames = len / static_cast<int>(sizeof(float)) / d.channels_;
    if (d.mono_.size() < static_cast<std::size_t>(frames))
        d.mono_.resize(static_cast<std::size_t>(frames));
    d.mixer_.mix(d.mono_.data(), frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < d.channels_; ++c)
            out[i * d.channels_ + c] = d.mono_[static_cast<std::size_t>(i)];
}

}  // namespace hm
