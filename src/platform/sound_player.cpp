/*
 * Keeps a clip's playback settings and state, and forwards each change as a command to the world's
 * audio device. Commands go through device(), which notices when the world's device has changed,
 * creates a player there and replays the stored settings first. Queries ask the device only while
 * it is the bound one; otherwise they fall back on state_, or on 0 for the time.
 */
#include "platform/sound_player.hpp"

#include <algorithm>

#include "platform/world.hpp"

namespace hm {

SoundPlayer::~SoundPlayer() {
    // A player that goes with its object falls silent rather than ringing on.
    if (bound_ && state_ != State::Stopped) bound_->apply({id_, AudioCommand::Kind::Stop, 0, {}});
}

AudioDevice* SoundPlayer::device() {
    AudioDevice* d = world().audio();
    if (d != bound_) {
        bound_ = d;
        // An id means something only to the device that issued it, so the old one is dropped.
        id_ = -1;
        if (d) {
            // A player joins a device with everything it was told so far.
            id_ = d->createPlayer();
            d->apply({id_, AudioCommand::Kind::Clip, 0, clip_});
            d->apply({id_, AudioCommand::Kind::Volume, volume_, {}});
            d->apply({id_, AudioCommand::Kind::Pitch, pitch_, {}});
            d->apply({id_, AudioCommand::Kind::Loop, loop_ ? 1.0f : 0.0f, {}});
        }
    }
    return d;
}

const AudioDevice* SoundPlayer::boundDevice() const {
    // Being const, this cannot bind: until a command has gone to a new device, queries use the
    // fallback.
    return bound_ && bound_ == world().audio() ? bound_ : nullptr;
}

void SoundPlayer::send(AudioCommand::Kind kind, float value) {
    if (AudioDevice* d = device())
        d->apply({id_, kind, value, kind == AudioCommand::Kind::Clip ? clip_ : ClipRef{}});
}

void SoundPlayer::setClip(ClipRef clip) {
    clip_ = std::move(clip);
    state_ = State::Stopped;
    send(AudioCommand::Kind::Clip);
}

void SoundPlayer::setVolume(float volume) {
    // Out of range values are pulled in: 1.5 is kept as 1 and -0.2 as 0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    send(AudioCommand::Kind::Volume, volume_);
}

void SoundPlayer::setPitch(float pitch) {
    pitch_ = std::max(pitch, 0.0f);
    send(AudioCommand::Kind::Pitch, pitch_);
}

void SoundPlayer::setLoop(bool loop) {
    loop_ = loop;
    send(AudioCommand::Kind::Loop, loop ? 1.0f : 0.0f);
}

void SoundPlayer::play() {
    // Asked before state_ changes, since without a device isPaused() reads state_ itself.
    const bool resume = isPaused();
    state_ = clip_ ? State::Playing : State::Stopped;
    send(resume ? AudioCommand::Kind::Resume : AudioCommand::Kind::Play);
}

void SoundPlayer::pause() {
    // A stopped player stays Stopped, so without a device a later play() starts rather than
    // resumes.
    if (isPlaying()) state_ = State::Paused;
    send(AudioCommand::Kind::Pause);
}

void SoundPlayer::stop() {
    state_ = State::Stopped;
    send(AudioCommand::Kind::Stop);
}

bool SoundPlayer::isPlaying() const {
    if (const AudioDevice* d = boundDevice()) return d->status(id_).playing;
    return state_ == State::Playing;
}

bool SoundPlayer::isPaused() const {
    if (const AudioDevice* d = boundDevice()) return d->status(id_).paused;
    return state_ == State::Paused;
}

double SoundPlayer::time() const {
    if (const AudioDevice* d = boundDevice()) return d->status(id_).time;
    return 0;
}

}  // namespace hm
