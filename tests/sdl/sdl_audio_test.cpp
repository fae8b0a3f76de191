/*
 * Runs the audio device without a sound card: once with a driver name that cannot start, where
 * play must go on silently, and once with SDL's disk driver, whose output file is then measured.
 * Both tests set the driver through EnvVar before opening the device, give a player a generated
 * tone, start it and poll its status until it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/log.hpp"
#include "platform/sdl/sdl_audio_device.hpp"

using namespace hm;

namespace {

using K = AudioCommand::Kind;

// A sine of amplitude 0.5 at about 439 Hz (0.0575 * 48000 / 2 pi). A length of 0.05 s gives 2400
// samples.
ClipRef tone(double seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->sampleRate = 48000;
    for (int i = 0; i < int(seconds * 48000); ++i)
        c->samples.push_back(0.5f * std::sin(i * 0.0575f));
    return c;
}

// Sets an environment variable for one test and puts it back afterwards.
struct EnvVar {
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    // An empty old_ leads to unsetenv, so a variable that did not exist before is gone again.
    ~EnvVar() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }
    const char* name_;
    std::string old_;
};

// Tests the condition before the clock, so one that already holds succeeds at once. The steady
// clock keeps the limit right if the system time is changed.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SdlAudioDevice, ADriverThatWillNotStartMeansSilentPlayAndOneLogLine) {
    EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](std::string_view m) { lines.emplace_back(m); });
    auto dev = SdlAudioDevice::open();
    // Put back before the first ASSERT, which may leave the test early: the sink refers to the
    // local lines and must not outlive them.
    setLogSink(previous);
    ASSERT_TRUE(dev);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silent"), std::string::npos) << lines[0];
    // The players still keep time: a short clip plays and ends.
    const int p = dev->createPlayer();
    dev->apply({p, K::Clip, 0, tone(0.05)});
    dev->apply({p, K::Play, 0, {}});
    // Either sign will do, since so short a clip may already have moved on when its status is
    // read.
    EXPECT_TRUE(dev->status(p).playing || dev->status(p).time > 0);
    EXPECT_TRUE(waitFor([&] { return !dev->status(p).playing; }, 5.0));
}

TEST(SdlAudioDevice, TheCallbackMixesThePlayersIntoTheOutput) {
    const auto file =
        std::filesystem::temp_directory_path() / ("hm-disk-audio-" + std::to_string(::getpid()));
    {
        EnvVar driver("SDL_AUDIODRIVER", "disk");
        EnvVar out("SDL_DISKAUDIOFILE", file.c_str());
        auto opened = SdlAudioDevice::open();
        auto* dev = dynamic_cast<SdlAudioDevice*>(opened.get());
        ASSERT_TRUE(dev) << "the disk driver opens like a sound card";
        const int p = dev->createPlayer();
        dev->apply({p, K::Clip, 0, tone(0.2)});
        dev->apply({p, K::Pitch, 2, {}});
        dev->apply({p, K::Play, 0, {}});
        EXPECT_TRUE(waitFor([&] { return !dev->status(p).playing; }, 5.0));
        // The player can finish before its last buffers reach the file, so this leaves time for
        // them. The device is destroyed at the end of this block, before the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    std::size_t loud = 0;
    // Counts samples above a tenth of the tone's amplitude. A sine is below that near its zero
    // crossings, about 6% of the time, so the count falls a little short of the full length.
    for (float s : samples) loud += std::abs(s) > 0.05f;
    // A 0.2 s tone at double speed: about 0.1 s of sound, in each of two channels.
    EXPECT_NEAR(double(loud) / 2 / 48000, 0.1 * 0.9, 0.03);
}

}  // namespace
