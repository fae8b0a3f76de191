/*
 * Drives the game's sound through a headless session and checks the result on a recording audio
 * device. Most tests build a SoundRig, send requests to the SoundManager tag through the scene,
 * step the session, and then read either the log of started clips or the rendered mix. Volumes
 * live in the settings store as whole tenths, so a stored 5 is a player volume of 0.5; they must
 * be stored before the session is built, or be followed by a SetVolume request. The clip library
 * is tested without a session, and the replay command as a separate process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "platform/headless/recording_audio_device.hpp"
#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/message_tap.hpp"
#include "platform/wav.hpp"
#include "presentation/clips.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// A session that plays into a recording device; the music can be left out so that what the
// effects do stands alone in the mix.
struct SoundRig {
    // The session is given plain pointers to the store and the device, so it is declared last:
    // members are destroyed in reverse order, and both must outlive it.
    MemorySettingsStore store;
    RecordingAudioDevice device;
    std::unique_ptr<GameSession> session;

    // The music volume is stored before the session exists because the players take their volumes
    // at start. With nullopt the key stays unset and the default of 5 applies; with 0 the track is
    // never started.
    explicit SoundRig(std::optional<int> musicVolume = std::nullopt) {
        if (musicVolume) store.setInt("currentMusicVolume", *musicVolume);
        session = std::make_unique<GameSession>(std::filesystem::path{}, &store, &device);
    }
    SoundManager& sm() { return session->sound(); }
    void request(const char* name) { session->scene().sendToTag("SoundManager", name); }
    // The order is the order of the rotation, which the tests rely on when they compare clip names
    // position by position. The pointers last only as long as the rig's session.
    std::vector<SoundPlayer*> effects() {
        return {sm().audio1.get(), sm().audio2.get(), sm().audio3.get(),
                sm().audio4.get(), sm().audio5.get(), sm().audio6.get()};
    }
    // The Play commands that started an effect (not the music), in order.
    std::vector<RecordingAudioDevice::Start> effectStarts() {
        // A copy, so a list taken earlier does not change when more requests follow.
        std::vector<RecordingAudioDevice::Start> out;
        for (const auto& s : device.starts())
            if (s.clip != "Track") out.push_back(s);
        return out;
    }
};

// Root mean square over a window cut to the buffer. A negative `from` moves up to 0 before the end
// is worked out, so -100 with a count of 4800 measures samples 0 to 4799. An empty window, or one
// past the end, gives 0.0 instead of a division by zero.
double rms(const std::vector<float>& s, long long from, long long count) {
    from = std::max(from, 0LL);
    const long long to = std::min<long long>(from + count, static_cast<long long>(s.size()));
    double sum = 0;
    for (long long i = from; i < to; ++i) sum += double(s[std::size_t(i)]) * s[std::size_t(i)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The length of the sound that starts at `from`: up to the last sample above a quiet floor.
double soundingSeconds(const std::vector<float>& s, long long from, int rate) {
    // Starting at `from` makes pure silence come out as 0 seconds. Quiet gaps inside a sound are
    // counted in, and so would be a later sound, so the caller must have the music off and request
    // one sound only.
    long long last = from;
    for (long long i = from; i < static_cast<long long>(s.size()); ++i)
        if (std::abs(s[std::size_t(i)]) > 1e-3f) last = i;
    return double(last - from) / rate;
}

TEST(SoundManager, AFreshInstallStoresFiveAndFiveAndStartsTheMusicAtHalfVolume) {
    // The rig's store begins empty, so both fives read back below were written by the session
    // itself.
    SoundRig rig;
    EXPECT_EQ(rig.store.getInt("currentSoundVolume"), 5);
    EXPECT_EQ(rig.store.getInt("currentMusicVolume"), 5);
    for (SoundPlayer* p : rig.effects()) EXPECT_FLOAT_EQ(p->volume(), 0.5f);
    EXPECT_FLOAT_EQ(rig.sm().music->volume(), 0.5f);
    EXPECT_EQ(rig.sm().music->clipName(), "Track");
    EXPECT_TRUE(rig.sm().music->isPlaying());
    EXPECT_EQ(rig.sm().currentAudioSource.get(), rig.sm().audio1.get());
    EXPECT_EQ(rig.sm().c, 1);
}

TEST(SoundManager, StoredVolumesAreWhatThePlayersStartWithAndSilentMusicIsNotStarted) {
    // Built by hand because SoundRig can preset only the music volume, and this test needs both.
    MemorySettingsStore store;
    store.setInt("currentSoundVolume", 8);
    store.setInt("currentMusicVolume", 0);
    RecordingAudioDevice device;
    GameSession s({}, &store, &device);
    EXPECT_FLOAT_EQ(s.sound().audio4->volume(), 0.8f);
    EXPECT_FLOAT_EQ(s.sound().music->volume(), 0.0f);
    EXPECT_FALSE(s.sound().music->isPlaying());
    // A player that is not playing could have been started and then stopped; the device's log
    // shows that no Play for the track was issued at all.
    EXPECT_TRUE(std::none_of(device.starts().begin(), device.starts().end(),
                             [](const auto& st) { return st.clip == "Track"; }));
}

TEST(SoundManager, SevenRequestsGoRoundTheSixPlayersAndBackToTheFirst) {
    SoundRig rig;
    // One request more than there are players, each with a clip of its own, so the clip a player
    // holds tells which request reached it last.
    const char* seven[] = {"SelectPlay", "DragPlay",  "DropPlay",   "CalcPlay",
                           "DeletePlay", "pModePlay", "CollectPlay"};
    for (const char* r : seven) rig.request(r);
    std::vector<std::string> held;
    for (SoundPlayer* p : rig.effects()) held.push_back(p->clipName());
    // The seventh took over the first player; the others still hold their own.
    EXPECT_EQ(held,
              (std::vector<std::string>{"collector", "drag", "drop", "calc", "delete", "pMode"}));
    // The clip names above tell the six players apart; the device's own player identities must
    // agree, with start 6 landing on the player of start 0.
    const auto starts = rig.effectStarts();
    ASSERT_EQ(starts.size(), 7u);
    EXPECT_EQ(starts[6].player, starts[0].player);
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(starts[std::size_t(i)].player, starts[std::size_t(i - 1)].player);
}

TEST(SoundManager, AnErrorKeepsItsPlayerSoTheNextRequestCutsItOff) {
    SoundRig rig(0);
    rig.request("ErrorPlay");
    // One frame is about a sixtieth of a second, less than the 0.02 s that the shortest clip may
    // last, so the error has not run out when the drop takes over its player.
    rig.session->step();
    rig.request("DropPlay");
    rig.request("SelectPlay");
    const auto starts = rig.effectStarts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].clip, "error");
    EXPECT_EQ(starts[1].clip, "drop");
    EXPECT_EQ(starts[1].player, starts[0].player) << "the drop reuses the error's player";
    EXPECT_NE(starts[2].player, starts[1].player) << "the drop itself moved the rotation on";
    EXPECT_EQ(rig.sm().audio1->clipName(), "drop");
    EXPECT_EQ(rig.sm().audio2->clipName(), "select");
}

TEST(SoundManager, FourServoRequestsAlternateTheTwoWhirrs) {
    SoundRig rig;
    // Four requests make two full rounds of servo1 and servo4. The finishing sound has its own
    // clip and takes no turn in the alternation.
    for (int i = 0; i < 4; ++i) rig.request("ServoPlay");
    rig.request("ServoFinishPlay");
    std::vector<std::string> clips;
    for (const auto& s : rig.effectStarts()) clips.push_back(s.clip);
    EXPECT_EQ(clips,
              (std::vector<std::string>{"servo1", "servo4", "servo1", "servo4", "servoFinish"}));
    EXPECT_EQ(rig.sm().b, 0);
}

// Each request with its clip and whether its pitch follows the time scale.
struct RequestCase {
    const char* name;
    const char* clip;
    // When true, the start's pitch equals the world's time scale at the moment of the request;
    // when false it stays 1.
    bool followsTimeScale;
};
// ServoPlay has no row because its clip changes from one request to the next. The clip can't be
// derived from the request name: CollectPlay plays "collector", and CollectorErrorPlay shares
// "error" with ErrorPlay.
const RequestCase kRequestTable[] = {
    {"ServoFinishPlay", "servoFinish", true},
    {"ServoMoverPlay", "servoMover", true},
    {"ServoSpinPlay", "servoSpin", true},
    {"CollectPlay", "collector", true},
    {"CollectorErrorPlay", "error", true},
    {"ErrorPlay", "error", true},
    {"CombinePlay", "combine", true},
    {"DragPlay", "drag", true},
    {"DropPlay", "drop", true},
    {"SelectPlay", "select", true},
    {"OrderChangePlay", "orderChange", true},
    {"SwitchChangePlay", "switchChange", true},
    {"RotateButtonPlay", "rotateButton", true},
    {"PlayButtonPlay", "playButton", true},
    {"StopButtonPlay", "stopButton", true},
    {"StepPlayButtonPlay", "stepPlayButton", true},
    {"LevelButtonPlay", "levelButton", true},
    {"CalcPlay", "calc", true},
    {"SpeedPlayButtonPlay", "speedPlayButton", false},
    {"TransitionPlay", "transition", false},
    {"LevelSuccessPlay", "levelSuccess", false},
    {"DeletePlay", "delete", false},
    {"pModePlay", "pMode", false},
    {"PartChangePlay", "partChange", false},
    {"OptionsPlay", "options", false},
};

TEST(SoundManager, EveryRequestPlaysItsClipAtTheTimeScaleOrAtOne) {
    SoundRig rig;
    // The table has 25 rows, so 26 names are expected. A request added to the manager without a
    // row here fails this line.
    EXPECT_EQ(SoundManager::requestNames().size(), std::size(kRequestTable) + 1) << "and ServoPlay";
    // Neither scale is 1, so a clip that ignores the time scale can be told from one that follows
    // it, and two values rule out a fixed pitch. The 25 requests also reuse the six players many
    // times, so a pitch left over from an earlier clip would show.
    for (float scale : {2.0f, 4.0f}) {
        rig.session->world().time().setTimeScale(scale);
        for (const RequestCase& c : kRequestTable) {
            SCOPED_TRACE(c.name);
            const std::size_t before = rig.effectStarts().size();
            rig.request(c.name);
            const auto starts = rig.effectStarts();
            ASSERT_EQ(starts.size(), before + 1);
            EXPECT_EQ(starts.back().clip, c.clip);
            EXPECT_FLOAT_EQ(starts.back().pitch, c.followsTimeScale ? scale : 1.0f);
            EXPECT_FLOAT_EQ(starts.back().volume, 0.5f);
        }
    }
}

TEST(SoundManager, EveryClipIsDistinctShortAndTheMusicLoopIsLong) {
    // An empty path means no sounds folder, so the library holds just its built-in clips.
    const ClipLibrary lib = ClipLibrary::load({});
    ASSERT_EQ(ClipLibrary::names().size(), 29u);
    std::vector<ClipRef> seen;
    for (const std::string& name : ClipLibrary::names()) {
        SCOPED_TRACE(name);
        ClipRef clip = lib.get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        float peak = 0;
        for (float v : clip->samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.2f) << "audible";
        EXPECT_LE(peak, 0.7f) << "with room for several at once";
        if (name == "Track") {
            EXPECT_GE(clip->seconds(), 30.0);
        } else {
            EXPECT_LE(clip->seconds(), 1.5);
            EXPECT_GE(clip->seconds(), 0.02);
        }
        // Checks the new clip against each one before it, which covers every pair once: 29 clips
        // give 406 comparisons.
        for (const ClipRef& other : seen) EXPECT_NE(clip->samples, other->samples) << other->name;
        seen.push_back(clip);
    }
}

TEST(SoundManager, AWavFileInTheSoundsFolderTakesThePlaceOfItsClip) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hm-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A tenth of a second at 24000 samples per second. The checks below expect that rate and the
    // 2400 samples unchanged, so the loader must not resample.
    ASSERT_TRUE(writeWav(dir / "drop.wav", std::vector<float>(2400, 0.25f), 24000));
    {
        // The inner scope closes the stream, which puts the bytes on disk before the library reads
        // the folder.
        std::ofstream bad(dir / "select.wav", std::ios::binary);
        // The RIFF and WAVE tags stand where they should, but only four bytes follow, so there is
        // neither a format nor a sample chunk. The reader has to fail after the signature, not at
        // it.
        bad << "RIFF....WAVEjunk";
    }
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the previous sink must be put back before that
    // vector goes out of scope. No assertion stands in between that could return early and skip
    // this.
    LogSink previous = setLogSink([&](std::string_view m) { lines.emplace_back(m); });
    const ClipLibrary lib = ClipLibrary::load(dir);
    setLogSink(previous);
    // The library keeps its samples in memory, so the folder can go before the checks, and a
    // failing one leaves nothing behind.
    std::filesystem::remove_all(dir);

    EXPECT_EQ(lib.fromFiles(), std::vector<std::string>{"drop"});
    ASSERT_TRUE(lib.get("drop"));
    EXPECT_EQ(lib.get("drop")->name, "drop");
    EXPECT_EQ(lib.get("drop")->sampleRate, 24000);
    EXPECT_EQ(lib.get("drop")->samples.size(), 2400u);
    // The unreadable file is passed over with a word in the log; its synthesised clip stays.
    EXPECT_EQ(lib.get("select"), ClipLibrary::load({}).get("select"));
    // Exactly one line, because the good drop.wav is taken without a message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("select.wav"), std::string::npos) << lines[0];
}

TEST(SoundManager, MusicAtVolumeZeroPausesAndResumesWhereItStopped) {
    SoundRig rig;
    GameSession& s = *rig.session;
    // A step is a sixtieth of a second, so 90 of them bring the track to 1.5 s; the tolerance of
    // 0.05 allows three frames.
    for (int i = 0; i < 90; ++i) s.step();
    const double before = rig.sm().music->time();
    EXPECT_NEAR(before, 1.5, 0.05);
    // Store first, then request: SetVolume makes the manager take the volumes from the store
    // again.
    rig.store.setInt("currentMusicVolume", 0);
    rig.request("SetVolume");
    EXPECT_TRUE(rig.sm().music->isPaused());
    for (int i = 0; i < 60; ++i) s.step();
    EXPECT_NEAR(rig.sm().music->time(), before, 1e-3) << "a paused track stands still";
    rig.store.setInt("currentMusicVolume", 1);
    rig.request("SetVolume");
    EXPECT_TRUE(rig.sm().music->isPlaying());
    EXPECT_FLOAT_EQ(rig.sm().music->volume(), 0.1f);
    // Read before any further step, so the position must still be the one at which the track was
    // paused.
    EXPECT_NEAR(rig.sm().music->time(), before, 1e-3) << "resumed, not started over";
    s.step();
    s.step();
    EXPECT_GT(rig.sm().music->time(), before);
    // Only the first start was a Play; the return was a Resume.
    int musicPlays = 0;
    for (const auto& st : rig.device.starts()) musicPlays += st.clip == "Track";
    EXPECT_EQ(musicPlays, 1);
    // SetVolume clicks each time.
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 2);
}

TEST(SoundManager, HeldStillAnEffectThatFollowsTheTimeScaleIsSilentButTheClickIsHeard) {
    SoundRig rig(0);
    // A scale of 0 gives SelectPlay a pitch of 0, so its clip never moves on. OptionsPlay keeps
    // pitch 1 whatever the scale and sounds even while the world is held.
    rig.session->world().time().setTimeScale(0);
    // Taken before the request, so the measured window opens with the frame in which the sound
    // starts. The thirty steps that follow leave half a second before the click comes into the
    // mix.
    const long long selectAt = rig.device.frameStartSample();
    rig.request("SelectPlay");
    for (int i = 0; i < 30; ++i) rig.session->step();
    const long long clickAt = rig.device.frameStartSample();
    rig.request("OptionsPlay");
    for (int i = 0; i < 30; ++i) rig.session->step();
    const std::vector<float> mix = rig.device.render();
    EXPECT_EQ(rms(mix, selectAt, 4800), 0.0);
    EXPECT_GT(rms(mix, clickAt, 2400), 0.01);
}

TEST(SoundManager, AtDoubleSpeedTheServoLastsHalfAsLong) {
    double lengths[2] = {};
    int i = 0;
    for (float scale : {1.0f, 2.0f}) {
        // A new rig for each scale, because ServoPlay alternates its clips: on a shared rig the
        // second pass would play servo4 and compare two different sounds. Here both passes measure
        // servo1.
        SoundRig rig(0);
        rig.session->world().time().setTimeScale(scale);
        const long long at = rig.device.frameStartSample();
        rig.request("ServoPlay");
        for (int f = 0; f < 60; ++f) rig.session->step();
        lengths[i++] = soundingSeconds(rig.device.render(), at, rig.device.sampleRate());
    }
    EXPECT_GT(lengths[0], 0.3);
    // A sound of 0.4 s at normal speed should take 0.2 s at double speed, a ratio of 0.5; the
    // tolerance is a twentieth of that.
    EXPECT_NEAR(lengths[1] / lengths[0], 0.5, 0.025);
}

// A reference run of level 47 as the player hears it: the recording holds each requested sound
// at the frame it was asked for, and the mix has sound at those moments.
TEST(SoundManager, ALevel47RunSoundsEachRequestAtItsFrame) {
    SoundRig rig(0);
    GameSession& s = *rig.session;
    const LevelDescription level = loadLevelFile(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) /
                                                 "levels" / "level-047.json")
                                       .value();
    ASSERT_FALSE(level.solutions.empty());
    // The tap has to listen before the run begins, since its messages are matched one to one with
    // the effects the device recorded.
    MessageTap tap(s.scene());
    const RunOutcome o = runLevel(s, level, level.solutions.front().text);
    ASSERT_EQ(o.result, "complete");
    // The results panel comes up after the run and greets the completed level.
    for (int i = 0; i < 90; ++i) s.step();

    std::vector<std::pair<long long, std::string>> requested;
    for (const SentMessage& m : tap.sent())
        if (m.targetTag == "SoundManager") requested.emplace_back(m.frame, m.message);
    const auto starts = rig.effectStarts();
    // Equal sizes are asserted first because the loop indexes both lists with one counter. They
    // also show that no request was dropped and no effect started unasked.
    ASSERT_EQ(starts.size(), requested.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i].frame, requested[i].first) << requested[i].second;

    const std::vector<float> mix = rig.device.render();
    const int rate = rig.device.sampleRate();
    int servo = 0, collect = 0, success = 0;
    for (const auto& st : starts) {
        const bool wanted = st.clip == "servo1" || st.clip == "servo4" || st.clip == "collector" ||
                            st.clip == "levelSuccess";
        if (!wanted) continue;
        // A prefix test that counts servo1 and servo4 together. Other clips beginning with
        // "servo", such as servoFinish, have been skipped above.
        servo += st.clip.rfind("servo", 0) == 0;
        collect += st.clip == "collector";
        success += st.clip == "levelSuccess";
        // A fiftieth of a second from the start of the sound, which is 960 samples at a rate of
        // 48000.
        EXPECT_GT(rms(mix, st.sample, rate / 50), 0.01) << st.clip << " at frame " << st.frame;
    }
    EXPECT_GT(servo, 10);
    EXPECT_EQ(collect, 12) << "six blocks into each of two collectors";
    EXPECT_EQ(success, 1);
    // Before the first request nothing sounds: what was measured is the effects, not noise.
    ASSERT_FALSE(starts.empty());
    // The window ends at the first start or after a tenth of a second, whichever comes sooner, so
    // no effect reaches into it.
    EXPECT_EQ(rms(mix, 0, std::min<long long>(starts.front().sample, rate / 10)), 0.0);
}

// The command line's replay writes what its session played; a person can listen to it.
TEST(SoundManager, ReplayWritesWhatTheMixerPlayed) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("hm-replay-audio-" + std::to_string(::getpid()));
    // A folder left behind by an earlier process with the same id could hold an old out.wav that
    // would be mistaken for this run's output.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the script is complete before
    // the command reads it.
    std::ofstream(dir / "script.txt") << "wait 2\n";
    // XDG_DATA_HOME points into the temporary folder, so the child process neither reads nor
    // changes the user's own saved settings and starts from the default volumes. The single quotes
    // keep paths with spaces in one piece.
    const std::string cmd = "XDG_DATA_HOME='" + (dir / "xdg").string() + "' '" + HEXMACHINA_BINARY +
                            "' --data '" + HEXMACHINA_SOURCE_DATA_DIR + "' replay '" +
                            (dir / "script.txt").string() + "' --level 47 --audio-out '" +
                            (dir / "out.wav").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    auto wav = loadWav(dir / "out.wav");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(wav) << wav.error();
    // The script's "wait 2" is two seconds of play, and the recording must last about as long.
    EXPECT_NEAR(wav->seconds(), 2.0, 0.1);
    // The music plays from the first frame at the stored default volume.
    EXPECT_GT(rms(wav->samples, 0, static_cast<long long>(wav->samples.size())), 0.02);
}

}  // namespace
