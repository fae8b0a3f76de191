/*
 * Converts between RIFF WAVE bytes and mono float samples. Reading goes from loadWav, which limits
 * the size and fetches the whole file, to parseWav, which first walks the chunks, then checks what
 * it found, and only then decodes through sampleAt. Writing goes from encodeWav, which builds the
 * complete image in memory, to writeWav, which puts it on disk. Reading reports failure through
 * Expected, writing through a bool and an optional message.
 */
#include "platform/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace hm {
namespace {

// 256 MiB. loadWav compares against it before allocating its buffer; a file of exactly this size
// still passes.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;  // far beyond any sound effect or track

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
Failure refuse(const char* why) {
    return Failure{why};
}

// Reads little-endian at any alignment. Each byte is widened before shifting, since a byte of 0x80
// or more shifted by 24 would not fit a signed int.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The caller guarantees bits / 8 readable bytes at p, and 4 for float. The result lies in -1..1.
float sampleAt(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        // NaN and infinity become silence; either would otherwise spoil the average of its whole
        // frame.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0, 255 gives about
            // 0.992.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
            // Extends the sign of a 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(u32(p))) / 2147483648.0f;
    }
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

// The format is judged only after the walk, so the format and data chunks may come in either
// order. An empty data chunk gives a clip without samples.
Expected<AudioClip> parseWav(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* d = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        return refuse("not a RIFF WAVE file");
    }
    int channels = 0, bits = 0, rate = 0;
    bool isFloat = false, haveFormat = false;
    const std::uint8_t* data = nullptr;
    std::size_t dataBytes = 0;
    // Chunks are walked by their sizes; each step moves forward, so a hostile size ends the
    // walk instead of looping. A data chunk that claims more than the file holds is cut short.
    std::size_t at = 12;
    // Guarantees a whole chunk header, and keeps size - body below from wrapping under zero.
    while (at + 8 <= size) {
        const std::uint32_t chunk = u32(d + at + 4);
        const std::size_t body = at + 8;
        const std::size_t avail = std::min<std::size_t>(chunk, size - body);
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (avail < 16) {
                return refuse("format chunk too short");
            }
            std::uint16_t tag = u16(d + body);
            channels = u16(d + body + 2);
            rate = static_cast<int>(u32(d + body + 4));
            bits = u16(d + body + 14);
            // The sub-format's first two bytes, at offset 24, hold the real tag, hence the 26
            // bytes required.
            if (tag == 0xFFFE && avail >= 26) tag = u16(d + body + 24);  // extensible: sub-format
            if (tag != 1 && tag != 3) {
                return refuse("not PCM or float samples");
            }
            isFloat = tag == 3;
            haveFormat = true;
        } else if (std::memcmp(d + at, "data", 4) == 0 && !data) {
            // The first data chunk wins; a repeated format chunk, by contrast, replaces the
            // earlier one.
            data = d + body;
            dataBytes = avail;
        }
        // Chunks are padded to even length, so a size of 5 advances by 6. The claimed size is used
        // here, not avail, so a truncated chunk is the last one visited.
        const std::size_t next = body + static_cast<std::size_t>(chunk) + (chunk & 1u);
        if (next <= at || next > size) break;
        at = next;
    }
    if (!haveFormat) {
        return refuse("no format chunk");
    }
    if (!data) {
        return refuse("no data chunk");
    }
    // Must precede the division by frameBytes, which zero channels would make zero. A rate too
    // large for int turns negative and is refused here as well.
    if (channels < 1 || channels > 16 || rate < 1000 || rate > 384000) {
        return refuse("unusable channel count or sample rate");
    }
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return refuse("unsupported sample size");
    }
    const std::size_t frameBytes =
        static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames of 4
    // bytes, and 2 bytes are ignored.
    const std::size_t frames = dataBytes / frameBytes;
    AudioClip clip;
    clip.sampleRate = rate;
    clip.samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int ch = 0; ch < channels; ++ch)
            sum += sampleAt(data + f * frameBytes +
                                static_cast<std::size_t>(ch) * static_cast<std::size_t>(bits / 8),
                            bits, isFloat);
        // Averaging rather than summing keeps the mix in -1..1: 0.5 and -0.1 give 0.2.
        clip.samples[f] = sum / static_cast<float>(channels);
    }
    return clip;
}

Expected<AudioClip> loadWav(const std::filesystem::path& file) {
    const std::string where = file.string() + ": ";
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(file, ec);
    if (ec) return Failure{where + "cannot read the file"};
    if (n > kMaxFileBytes) return Failure{where + "file too large"};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    // A file that shrank after its size was taken gives a short read, which counts as a failure.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n)))
        return Failure{where + "cannot read the file"};
    Expected<AudioClip> clip = parseWav(bytes);
    if (!clip) return Failure{where + clip.error()};
    clip->name = file.stem().string();
    return clip;
}

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 100 samples are 200 data bytes, so 236 is
    // stored and the file is 244 long.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second at 2 bytes a frame: 44100 gives 88200. It must agree with the frame size
    // and bit depth that follow.
    put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the scaled value within 16 bits: 1 becomes 32767 and -1 becomes
        // -32767.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(out,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              std::string* error) {
    const std::vector<std::uint8_t> bytes = encodeWav(samples, sampleRate);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()))) {
        return fail(error, "cannot write the file");
    }
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // therefore tested again.
    out.close();
    return out ? true : fail(error, "cannot write the file");
}

}  // namespace hm
