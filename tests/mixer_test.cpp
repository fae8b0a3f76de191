/*
 * Checks the software mixer, the recording audio device and the WAV reader and writer by
 * arithmetic on samples. The mixer tests send AudioCommands to a player, pull samples with mix or
 * skip them with advance, then compare output and status. Constant-valued clips let lengths,
 * volumes and start positions be read straight from the output. The device test does the same
 * through numbered frames, and the WAV tests go through bytes in memory and a temporary file.
 */
#include "platform/mixer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/headless/recording_audio_device.hpp"
#include "platform/wav.hpp"

using namespace hm;

namespace {

using K = AudioCommand::Kind;

ClipRef constantClip(float value, int samples, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "constant";
    c->sampleRate = rate;
    c->samples.assign(static_cast<std::size_t>(samples), value);
    return c;
}

// One past the last non-zero sample, or 0 for silence. It equals the played length only for a
// sound that starts at sample 0.
int soundingLength(const std::vector<float>& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) n = static_cast<int>(i) + 1;
    return n;
}

// Mixing also moves the players on, so two calls in a row return successive stretches of sound.
std::vector<float> mixOf(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    m.mix(out.data(), frames);
    return out;
}

TEST(Mixer, PitchIsThePlaybackRateAndZeroHoldsThePlayerSilent) {
    struct Case {
        float pitch;
        int expectedLength;
    };
    // The expected length is 4800 / pitch, so 9600 at pitch 0.5; the 12000 frames mixed below
    // leave room for the slowest clip to finish. Pitch 0 allows no division and is listed with
    // length 0.
    for (Case c : {Case{1, 4800}, Case{2, 2400}, Case{0.5f, 9600}, Case{0, 0}}) {
        SCOPED_TRACE(c.pitch);
        Mixer m(48000);
        const int p = m.addPlayer();
        m.apply({p, K::Clip, 0, constantClip(0.5f, 4800)});
        m.apply({p, K::Pitch, c.pitch, {}});
        m.apply({p, K::Play, 0, {}});
        const std::vector<float> out = mixOf(m, 12000);
        EXPECT_NEAR(soundingLength(out), c.expectedLength, 1);
        EXPECT_EQ(m.status(p).playing, c.pitch == 0)
            << "a clip played out stops; pitch 0 never ends";
    }
}

TEST(Mixer, VolumesScaleAndSumAndTheSumIsClamped) {
    Mixer m(48000);
    const int a = m.addPlayer(), b = m.addPlayer();
    for (int p : {a, b}) {
        m.apply({p, K::Clip, 0, constantClip(0.8f, 100)});
        m.apply({p, K::Volume, 0.5f, {}});
        m.apply({p, K::Play, 0, {}});
    }
    // Two players at 0.8 * 0.5 add up to 0.8; at full volume below they would reach 1.6 and are
    // cut to 1.
    EXPECT_FLOAT_EQ(mixOf(m, 1)[0], 0.8f);
    m.apply({a, K::Volume, 1.0f, {}});
    m.apply({b, K::Volume, 1.0f, {}});
    EXPECT_FLOAT_EQ(mixOf(m, 1)[0], 1.0f);
    m.apply({b, K::Stop, 0, {}});
    EXPECT_FLOAT_EQ(mixOf(m, 1)[0], 0.8f);
}

TEST(Mixer, PauseHoldsThePlaceResumeGoesOnPlayStartsOverALoopWraps) {
    // At 1000 samples a second one frame is one millisecond, and the clip lasts exactly one
    // second.
    Mixer m(1000);
    const int p = m.addPlayer();
    m.apply({p, K::Clip, 0, constantClip(0.25f, 1000, 1000)});
    m.apply({p, K::Loop, 1, {}});
    m.apply({p, K::Play, 0, {}});
    m.advance(300);
    EXPECT_NEAR(m.status(p).time, 0.3, 1e-9);
    m.apply({p, K::Pause, 0, {}});
    m.advance(500);
    EXPECT_TRUE(m.status(p).paused);
    EXPECT_FALSE(m.status(p).playing);
    EXPECT_NEAR(m.status(p).time, 0.3, 1e-9);
    EXPECT_FLOAT_EQ(mixOf(m, 1)[0], 0.0f);
    m.apply({p, K::Resume, 0, {}});
    m.advance(900);
    EXPECT_TRUE(m.status(p).playing) << "looping";
    // The 0.3 held through the pause plus 900 frames is 1.2, which wraps to 0.2 in a one-second
    // loop; the 500 paused frames do not count.
    EXPECT_NEAR(m.status(p).time, 0.2, 1e-6);
    m.apply({p, K::Play, 0, {}});
    EXPECT_NEAR(m.status(p).time, 0.0, 1e-9);
    // Mixing and advancing move a player alike.
    mixOf(m, 1700);
    EXPECT_NEAR(m.status(p).time, 0.7, 1e-6);
}

TEST(RecordingAudioDevice, TheOfflineMixPutsEachCommandOnItsFrame) {
    RecordingAudioDevice dev(48000);
    const int p = dev.createPlayer();
    dev.apply({p, K::Clip, 0, constantClip(0.5f, 480)});
    for (long long f = 1; f <= 10; ++f) {
        dev.beginFrame(f, 1.0f / 60);
        if (f == 4) dev.apply({p, K::Play, 0, {}});
    }
    ASSERT_EQ(dev.starts().size(), 1u);
    EXPECT_EQ(dev.starts()[0].frame, 4);
    // Each frame spans 48000 / 60 = 800 samples and frame 1 starts at sample 0, so frame 4 starts
    // at 2400. The 480-sample clip then fills 2400 to 2879.
    EXPECT_EQ(dev.starts()[0].sample, 3 * 800);
    const std::vector<float> mix = dev.render();
    ASSERT_EQ(mix.size(), 10u * 800);
    EXPECT_EQ(mix[2399], 0.0f);
    EXPECT_EQ(mix[2400], 0.5f);
    EXPECT_EQ(mix[2400 + 479], 0.5f);
    EXPECT_EQ(mix[2400 + 480], 0.0f);
    EXPECT_FALSE(dev.status(p).playing) << "the live players keep the same time as the mix";
}

TEST(Wav, WhatIsWrittenReadsBackAndEveryBadFileIsRefused) {
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i) samples.push_back(std::sin(i * 0.05f) * 0.7f);
    const std::vector<std::uint8_t> bytes = encodeWav(samples, 22050);
    auto clip = parseWav(bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 22050);
    ASSERT_EQ(clip->samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(clip->samples[i], samples[i], 1.0 / 16000);

    // Copies the good file and overwrites bytes from offset at; the patch must fit inside the
    // file. The file keeps its length, so a case built this way differs from a valid file only in
    // the patched field.
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> patch) {
        std::vector<std::uint8_t> b = bytes;
        std::size_t i = at;
        for (std::uint8_t v : patch) b[i++] = v;
        return b;
    };
    const std::vector<std::uint8_t> cases[] = {
        {},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20),  // cut inside the format
        with(8, {'W', 'A', 'V', 'X'}),                                 // not WAVE
        with(20, {2, 0}),                                              // compressed
        with(22, {0, 0}),                                              // no channels
        with(24, {0, 0, 0, 0}),                                        // rate 0
        with(34, {12, 0}),                                             // 12-bit samples
        with(36, {'j', 'u', 'n', 'k'}),                                // no data chunk
        with(16, {0xff, 0xff, 0xff, 0xff}),  // a format chunk past the end
    };
    for (const auto& bad : cases) {
        auto refused = parseWav(bad);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refused.error().empty());
    }
    // A data chunk that claims more than the file holds gives what is there.
    auto longer = parseWav(with(40, {0xff, 0xff, 0xff, 0x7f}));
    ASSERT_TRUE(longer);
    // The patched size reads 0x7fffffff in little-endian order, yet exactly the 1000 samples
    // present are returned.
    EXPECT_EQ(longer->samples.size(), samples.size());
}

TEST(Wav, WritesAFileOthersCanRead) {
    const auto path =
        std::filesystem::temp_directory_path() / ("hm-wav-" + std::to_string(::getpid()) + ".wav");
    ASSERT_TRUE(writeWav(path, {0.0f, 0.5f, -0.5f, 2.0f}, 48000));
    auto clip = loadWav(path);
    // Deleted before the assertions on clip, so a failure there leaves no file behind, and the
    // load that follows meets a missing file. clip already holds its samples in memory.
    std::filesystem::remove(path);
    EXPECT_NE(loadWav(path).error().find(path.string()), std::string::npos)
        << "a failure names the file";
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples.size(), 4u);
    EXPECT_NEAR(clip->samples[3], 1.0f, 1e-4) << "clamped";
    std::string why;
    EXPECT_FALSE(writeWav("/nonexistent-dir/x.wav", {0.0f}, 48000, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
