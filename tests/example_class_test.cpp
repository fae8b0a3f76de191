// The sound diagnostic: Return restarts the object's sound player from the beginning, and every
// frame the player's playback time goes to the debug log. Played headless into the recording
// audio device, attached by name as a template would attach it.
#include "presentation/example_class.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/recording_audio_device.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/sound_player.hpp"
#include "platform/world.hpp"
#include "scene/small_behaviours.hpp"

namespace hm {
namespace {

struct Rig {
    RecordingAudioDevice device;
    World world;
    HeadlessHost host{world};
    std::vector<std::string> lines;
    LogSink previous;
    SoundPlayer* player = nullptr;

    explicit Rig(bool withPlayer = true) {
        world.setAudio(&device);
        previous = setLogSink([this](std::string_view l) { lines.emplace_back(l); });
        world.scene().instantiate(Template{"Diagnostic", [&](GameObject& o) {
                                               if (withPlayer) {
                                                   player = &o.add<SoundPlayer>();
                                                   auto clip = std::make_shared<AudioClip>();
                                                   clip->name = "Tone";
                                                   clip->samples.assign(48000 * 4, 0.1f);
                                                   player->setClip(clip);
                                               }
                                               EXPECT_NE(attachSmallBehaviour(o, "ExampleClass"),
                                                         nullptr);
                                           }});
    }
    ~Rig() { setLogSink(previous); }
    void steps(int n) { host.stepFrames(n); }
    float lastLogged() const { return lines.empty() ? -1.0f : std::stof(lines.back()); }
    // The commands the device received for the diagnostic's player on that frame.
    std::vector<AudioCommand::Kind> commandsOn(long long frame) const {
        std::vector<AudioCommand::Kind> out;
        for (const auto& e : device.log())
            if (e.frame == frame && e.command.kind != AudioCommand::Kind::Clip)
                out.push_back(e.command.kind);
        return out;
    }
};

TEST(ExampleClass, EveryFrameLogsThePlaybackTimeAndReturnRestartsFromTheBeginning) {
    // Playing, and paused half-way: either way Return starts the clip again from 0 (a paused
    // player told only to play would go on from where it was).
    for (bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "paused" : "playing");
        Rig rig;
        rig.player->play();
        rig.steps(60);
        if (pauseFirst) rig.player->pause();
        rig.steps(30);
        ASSERT_EQ(rig.lines.size(), 90u) << "one line a frame";
        const float before = rig.lastLogged();
        EXPECT_NEAR(before, static_cast<float>(rig.player->time()), 1e-4f);
        EXPECT_GT(before, 0.9f);

        const long long pressFrame = rig.world.frameCount();
        rig.host.key(pressFrame, Key::Return);
        rig.steps(1);
        const std::vector<AudioCommand::Kind> expected = {AudioCommand::Kind::Stop,
                                                          AudioCommand::Kind::Play};
        EXPECT_EQ(rig.commandsOn(pressFrame + 1), expected);
        EXPECT_TRUE(rig.player->isPlaying());
        EXPECT_LT(rig.lastLogged(), 0.05f) << "from the beginning";
        rig.steps(30);
        EXPECT_NEAR(rig.lastLogged(), 0.5f, 0.05f) << "and it runs on from there";
        EXPECT_NEAR(rig.lastLogged(), static_cast<float>(rig.player->time()), 1e-4f);
    }
}

TEST(ExampleClass, WithoutReturnThePlayerIsLeftAloneAndWithoutAPlayerNothingHappens) {
    Rig idle;
    idle.steps(20);
    EXPECT_FALSE(idle.player->isPlaying());
    EXPECT_EQ(idle.lines.size(), 20u);
    EXPECT_EQ(idle.lastLogged(), 0.0f);

    Rig none(false);
    none.host.key(none.world.frameCount(), Key::Return);
    none.steps(5);
    EXPECT_TRUE(none.lines.empty());
}

TEST(SmallBehaviours, EveryNameAttachesItsBehaviourAndAnUnknownNameNothing) {
    World world;
    GameObject& o = world.scene().instantiate(Template{"Host", [](GameObject&) {}});
    for (std::string_view name : smallBehaviourNames())
        EXPECT_NE(attachSmallBehaviour(o, name), nullptr) << name;
    EXPECT_NE(dynamic_cast<ExampleClass*>(attachSmallBehaviour(o, "ExampleClass")), nullptr);
    EXPECT_EQ(attachSmallBehaviour(o, "exampleclass"), nullptr);
    EXPECT_EQ(attachSmallBehaviour(o, "Cam"), nullptr);
}

}  // namespace
}  // namespace hm
