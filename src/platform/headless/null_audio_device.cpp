#include "platform/headless/null_audio_device.hpp"

#include <cmath>

namespace hm {

void NullAudioDevice::beginFrame(long long frame, float seconds) {
    // The frame that begins now starts where the last one ended; seconds are summed as doubles
    // so that 1/60 s frames stay on the sample they belong to over an hour of play.
    const long long start = std::llround(nextStartSeconds_ * mixer_.outputRate());
    mixer_.advance(start - frameStart_);
    frameStart_ = start;
    frame_ = frame;
    nextStartSeconds_ += std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
}

long long NullAudioDevice::clockSample() const {
    return std::llround(nextStartSeconds_ * mixer_.outputRate());
}

}  // namespace hm
