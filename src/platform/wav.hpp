#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"
#include "platform/expected.hpp"

namespace hm {

// RIFF WAVE, PCM 8/16/24/32-bit or 32-bit float, any number of channels (mixed down to mono).
// Outside files go through here: a bad or truncated file is refused with a reason, never a
// crash, and nothing in it can make the reader loop or allocate more than the file holds.
Expected<AudioClip> parseWav(std::span<const std::uint8_t> bytes);
// A failure names the file first.
Expected<AudioClip> loadWav(const std::filesystem::path& file);

// 16-bit PCM mono; samples are clamped to -1..1.
std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);
bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              std::string* error = nullptr);

}  // namespace hm
