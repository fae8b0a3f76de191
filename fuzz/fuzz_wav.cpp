// Sound files in data/sounds come from whoever made them: any bytes must be refused or read
// without crashing, looping or reading past the end, and what was read must be usable samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = hm::parseWav(std::span<const std::uint8_t>(data, size));
    if (!clip) {
        if (clip.error().empty()) std::abort();
        return 0;
    }
    if (clip->sampleRate < 1000 || clip->samples.size() > size) std::abort();
    for (float s : clip->samples)
        if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
    // What the game writes reads back at the same length.
    auto again = hm::parseWav(hm::encodeWav(clip->samples, clip->sampleRate));
    if (!again || again->samples.size() != clip->samples.size()) std::abort();
    return 0;
}
