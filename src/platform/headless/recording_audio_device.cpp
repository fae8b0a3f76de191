/*
 * Logs audio commands with the frame and sample they came on, then passes them to the silent mixer
 * and to a second device if there is one. Later queries replay the log: starts tracks each
 * player's settings to describe its Play commands, and render feeds a fresh mixer to produce
 * samples, which saveWav writes out.
 */
#include "platform/headless/recording_audio_device.hpp"

#include <algorithm>

#include "platform/wav.hpp"

namespace hm {

int RecordingAudioDevice::createPlayer() {
    const int id = NullAudioDevice::createPlayer();
    // apply finds the other device's id by using this device's id as an index, so ids here must
    // count up from 0 in order of creation.
    if (passThrough_) passIds_.push_back(passThrough_->createPlayer());
    return id;
}

void RecordingAudioDevice::apply(const AudioCommand& command) {
    // The sample is the start of the current frame, so all commands of one frame share it and only
    // their order in the log tells them apart.
    log_.push_back({frame(), frameStartSample(), command});
    NullAudioDevice::apply(command);
    if (passThrough_ && command.player >= 0 && command.player < static_cast<int>(passIds_.size())) {
        AudioCommand c = command;
        c.player = passIds_[static_cast<std::size_t>(command.player)];
        passThrough_->apply(c);
    }
}

void RecordingAudioDevice::beginFrame(long long frame, float seconds) {
    NullAudioDevice::beginFrame(frame, seconds);
    if (passThrough_) passThrough_->beginFrame(frame, seconds);
}

std::vector<RecordingAudioDevice::Start> RecordingAudioDevice::starts() const {
    struct Held {
        std::string clip;
        float pitch = 1, volume = 1;
    };
    std::vector<Held> held;
    std::vector<Start> out;
    for (const Entry& e : log_) {
        const auto p = static_cast<std::size_t>(std::max(e.command.player, 0));
        if (held.size() <= p) held.resize(p + 1);
        switch (e.command.kind) {
            case AudioCommand::Kind::Clip:
                held[p].clip = e.command.clip ? e.command.clip->name : "";
                break;
            case AudioCommand::Kind::Pitch:
                held[p].pitch = e.command.value;
                break;
            case AudioCommand::Kind::Volume:
                held[p].volume = e.command.value;
                break;
            case AudioCommand::Kind::Play:
                // Copies the settings held at this moment: Pitch 1.5, Play, Pitch 2 reports a
                // start with pitch 1.5.
                out.push_back({e.frame, e.sample, e.command.player, held[p].clip, held[p].pitch,
                               held[p].volume});
                break;
            default:
                break;
        }
    }
    return out;
}

std::vector<float> RecordingAudioDevice::render(long long samples) const {
    std::vector<float> out(static_cast<std::size_t>(std::max(samples, 0LL)));
    Mixer mixer(sampleRate());
    int players = 0;
    // Creating a player is not logged, so the count comes from the highest id used: commands for
    // players 0 and 2 call for three players.
    for (const Entry& e : log_) players = std::max(players, e.command.player + 1);
    for (int i = 0; i < players; ++i) mixer.addPlayer();
    long long at = 0;
    const long long total = static_cast<long long>(out.size());
    auto mixTo = [&](long long until) {
        until = std::min(until, total);
        // With at 0 and until 10000, the pieces are 4096, 4096 and 1808 samples.
        while (at < until) {
            // In pieces, as a sound card asks for them.
            const int n = static_cast<int>(std::min<long long>(until - at, 4096));
            mixer.mix(out.data() + at, n);
            at += n;
        }
    };
    for (const Entry& e : log_) {
        // Sound up to the command's sample is mixed before the command applies, so it affects only
        // what follows. Commands on the same sample apply with nothing mixed between them.
        mixTo(e.sample);
        mixer.apply(e.command);
    }
    mixTo(total);
    return out;
}

bool RecordingAudioDevice::saveWav(const std::filesystem::path& file, std::string* error) const {
    return writeWav(file, render(), sampleRate(), error);
}

}  // namespace hm
