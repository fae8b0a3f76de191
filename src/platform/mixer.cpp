/*
 * Plays clips as voices resampled to one output rate and sums them into a buffer. Commands set a
 * voice's state, and mix or advance then moves its position, a fractional index into the clip, by
 * step for each output frame. Play starts a voice only when its clip has samples, and changing the
 * clip stops it, so the loops over playing voices use the clip without checking it again.
 */
#include "platform/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace hm {

Mixer::Mixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 48000) {}

int Mixer::addPlayer() {
    voices_.emplace_back();
    return static_cast<int>(voices_.size()) - 1;
}

void Mixer::apply(const AudioCommand& c) {
    if (c.player < 0 || c.player >= playerCount()) return;
    Voice& v = voices_[static_cast<std::size_t>(c.player)];
    using K = AudioCommand::Kind;
    using S = Voice::State;
    switch (c.kind) {
        case K::Clip:
            // A new clip starts out stopped, as a player does whose clip is swapped.
            v.clip = c.clip;
            v.pos = 0;
            v.state = S::Stopped;
            break;
        case K::Volume:
            v.volume = std::clamp(c.value, 0.0f, 1.0f);
            break;
        case K::Pitch:
            // An infinite or NaN pitch would spoil the position for good, so it becomes 0, as a
            // negative one does.
            v.pitch = std::isfinite(c.value) ? std::max(c.value, 0.0f) : 0.0f;
            break;
        case K::Loop:
            v.loop = c.value != 0;
            break;
        case K::Play:
            v.pos = 0;
            v.state = v.clip && !v.clip->samples.empty() ? S::Playing : S::Stopped;
            break;
        case K::Pause:
            if (v.state == S::Playing) v.state = S::Paused;
            break;
        case K::Resume:
            if (v.state == S::Paused) v.state = S::Playing;
            break;
        case K::Stop:
            v.state = S::Stopped;
            v.pos = 0;
            break;
    }
}

PlayerStatus Mixer::status(int player) const {
    if (player < 0 || player >= playerCount()) return {};
    const Voice& v = voices_[static_cast<std::size_t>(player)];
    PlayerStatus s;
    s.playing = v.state == Voice::State::Playing;
    s.paused = v.state == Voice::State::Paused;
    s.time = v.clip && v.clip->sampleRate > 0 ? v.pos / v.clip->sampleRate : 0.0;
    return s;
}

double Mixer::step(const Voice& v) const {
    // At pitch 1, a 24000 Hz clip moves 0.5 samples for each frame of 48000 Hz output.
    return static_cast<double>(v.pitch) * v.clip->sampleRate / rate_;
}

void Mixer::advance(long long frames) {
    for (Voice& v : voices_) {
        if (v.state != Voice::State::Playing || v.pitch <= 0) continue;
        const double n = static_cast<double>(v.clip->samples.size());
        v.pos += step(v) * static_cast<double>(frames);
        if (v.pos < n) continue;
        if (v.loop) {
            // One large step may pass the end several times: position 250 in a clip of 100 samples
            // wraps to 50.
            v.pos = std::fmod(v.pos, n);
        } else {
            v.pos = 0;
            v.state = Voice::State::Stopped;
        }
    }
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + std::max(frames, 0), 0.0f);
    for (Voice& v : voices_) {
        // Pitch 0 holds the player where it is: nothing sounds and nothing moves on.
        if (v.state != Voice::State::Playing || v.pitch <= 0) continue;
        const std::vector<float>& s = v.clip->samples;
        const std::size_t n = s.size();
        const double dn = static_cast<double>(n);
        const double inc = step(v);
        const float gain = v.volume;
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= dn) {
                if (!v.loop) {
                    v.pos = 0;
                    v.state = Voice::State::Stopped;
                    break;
                }
                v.pos = std::fmod(v.pos, dn);
            }
            const std::size_t i0 = static_cast<std::size_t>(v.pos);
            // The last sample has no right neighbour: a loop blends into the first sample, a
            // single play holds the last.
            const std::size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
            const float frac = static_cast<float>(v.pos - static_cast<double>(i0));
            // Position 2.25 gives three quarters of sample 2 plus one quarter of sample 3, times
            // the gain.
            out[i] += gain * (s[i0] + (s[i1] - s[i0]) * frac);
            v.pos += inc;
        }
        // A clip that ends exactly with this buffer stops now, so status does not report it as
        // playing until the next mix.
        if (v.state == Voice::State::Playing && !v.loop && v.pos >= dn) {
            v.pos = 0;
            v.state = Voice::State::Stopped;
        }
    }
    // Clamping waits for the full sum, so the order of the voices does not decide what is cut off.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace hm
