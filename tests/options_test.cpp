/*
 * Drives the options window through a headless game session and checks what a player would notice:
 * the level bars, the clicks, the volumes, the music and the halted time. Pointer events are
 * queued for particular frames and take effect as the session steps. A changed level is then read
 * back from the window, the settings store and the sound manager. Opening the window makes a click
 * of its own on the first frame, so tests that count clicks step once and clear the counts first,
 * unless that click is what they examine. Stores and audio devices belong to the test and are
 * declared before the session that uses them.
 */
#include "presentation/options.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "platform/headless/recording_audio_device.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scene/options_window.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// A session with an options window open in the window band and the camera on it.
struct WindowRig {
    std::unique_ptr<GameSession> session;
    // A handle, looked up anew on each use. The helpers below dereference the result, so they may
    // be called only while the window exists.
    ObjectRef window;

    explicit WindowRig(SettingsStore* store, AudioDevice* audio = nullptr, float timeScale = 1,
                       const std::string& name = "Options") {
        session = std::make_unique<GameSession>(std::filesystem::path{}, store, audio);
        World& w = session->world();
        w.camera().position = {6.0f, 41.0f, -10.0f};
        // Has to precede the instantiate: the window stops time as it is created and later gives
        // back the scale it found then.
        w.time().setTimeScale(timeScale);
        window =
            session->scene().instantiate(optionsWindowTemplate(name), kWindowBandPosition).ref();
    }
    Options& options() { return *session->scene().get(window)->get<Options>(); }
    SoundManager& sm() { return session->sound(); }
    // The centre of a control of the window, in world units.
    Vec2 control(const std::string& name) {
        GameObject* o = session->scene().get(window)->findDescendant(name);
        // A missing control is recorded as a failure and yields the origin, so the test carries on
        // instead of dereferencing null.
        EXPECT_TRUE(o) << name;
        return o ? o->position().xy() : Vec2{};
    }
    // Takes two frames: with the frame count at 120, the press is stamped 120 and the release 121,
    // and the two steps play them in that order.
    void tap(const std::string& name) {
        const long long f = session->world().frameCount();
        session->headless().add({f, PointerEvent::Kind::Down, control(name), true});
        session->headless().add({f + 1, PointerEvent::Kind::Up, control(name), true});
        session->step();
        session->step();
    }
    // Collects each level whose bar is active, so comparing with a one-element list also proves
    // that no second bar is left showing.
    std::vector<int> shownBars(bool sound) {
        std::vector<int> out;
        for (int k = 0; k < Options::kLevels; ++k)
            if (GameObject* o = session->scene().get(
                    (sound ? options().soundBar : options().musicBar)[std::size_t(k)]))
                if (o->activeSelf()) out.push_back(k);
        return out;
    }
};

TEST(Options, AWindowHoldsTheGameStillAndGivesBackTheTimeScaleItFound) {
    for (float found : {1.0f, 2.0f, 4.0f}) {
        SCOPED_TRACE(found);
        MemorySettingsStore store;
        WindowRig rig(&store, nullptr, found);
        World& w = rig.session->world();
        // Checked before any step: creating the window is enough to stop time.
        EXPECT_EQ(w.time().timeScale(), 0.0f);
        for (int i = 0; i < 10; ++i) rig.session->step();
        EXPECT_EQ(w.time().timeScale(), 0.0f);
        EXPECT_EQ(w.time().deltaTime(), 0.0f) << "nothing moves behind the window";
        // Leaving the window band sets the time scale to 1 and removes the window; its own
        // restore comes when the removal takes effect, and wins.
        w.time().setTimeScale(1);
        // With found at 2 the scale runs 2, 0, 1, 2. The cases 2 and 4 tell a real restore from
        // the plain 1 set just above.
        rig.session->scene().destroy(rig.window);
        rig.session->step();
        EXPECT_EQ(w.time().timeScale(), found);
    }
}

TEST(Options, TheFirstFrameShowsTheStoredLevelsAndClicksOnce) {
    MemorySettingsStore store;
    // Stored before the rig is built, and different from each other, so a mix-up of the two scales
    // would show.
    store.setInt("currentSoundVolume", 3);
    store.setInt("currentMusicVolume", 8);
    WindowRig rig(&store);
    rig.sm().clearCounts();
    rig.session->step();
    EXPECT_EQ(rig.options().currentSoundVolume, 3);
    EXPECT_EQ(rig.options().currentMusicVolume, 8);
    EXPECT_EQ(rig.shownBars(true), std::vector<int>{3});
    EXPECT_EQ(rig.shownBars(false), std::vector<int>{8});
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 1);
    rig.session->step();
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 1);
}

TEST(Options, SlidingAlongTheScaleSetsEachLevelInTurnWithAClickAtEach) {
    MemorySettingsStore store;
    WindowRig rig(&store);
    GameSession& s = *rig.session;
    // Gets the opening click out of the way, so the counts below come from the slide alone.
    s.step();
    rig.sm().clearCounts();
    std::vector<int> seen;
    auto frame = [&] { return s.world().frameCount(); };
    s.headless().add({frame(), PointerEvent::Kind::Down, rig.control("SoundVolume3"), true});
    s.step();
    seen.push_back(rig.options().currentSoundVolume);
    for (int k = 4; k <= 7; ++k) {
        // Two frames on each step: staying on a level changes nothing.
        s.headless().add({frame(), PointerEvent::Kind::Move,
                          rig.control("SoundVolume" + std::to_string(k)), true});
        s.step();
        s.step();
        seen.push_back(rig.options().currentSoundVolume);
        EXPECT_EQ(store.getInt("currentSoundVolume"), k);
        // The volume is a tenth of the level, so level 7 plays at 0.7.
        EXPECT_FLOAT_EQ(rig.sm().audio6->volume(), 0.1f * float(k));
    }
    s.headless().add({frame(), PointerEvent::Kind::Up, rig.control("SoundVolume7"), true});
    s.step();
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6, 7}));
    // One click for the press on level 3 and one for each of levels 4 to 7; the extra frame spent
    // on each step adds none.
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 5);
    EXPECT_EQ(rig.shownBars(true), std::vector<int>{7});
    rig.tap("SoundVolume7");
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 5) << "the level already set is no change";
    EXPECT_EQ(store.getInt("currentMusicVolume"), 5) << "the other scale is left alone";
}

// One press of an arrow: the stored level before and after it, and whether it belongs to the sound
// or the music scale.
struct ArrowCase {
    const char* name;
    const char* button;
    int from, to;
    bool sound;
};
// Levels run from 0 to 10. The floor and ceiling rows start at an end and must stay there.
const ArrowCase kArrows[] = {
    {"SoundDown", "SoundLeft", 5, 4, true},   {"SoundUp", "SoundRight", 5, 6, true},
    {"SoundFloor", "SoundLeft", 0, 0, true},  {"SoundCeiling", "SoundRight", 10, 10, true},
    {"MusicDown", "MusicLeft", 1, 0, false},  {"MusicUp", "MusicRight", 9, 10, false},
    {"MusicFloor", "MusicLeft", 0, 0, false}, {"MusicCeiling", "MusicRight", 10, 10, false},
};
class OptionsArrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(OptionsArrows, StepOneLevelStopAtTheEndsAndClickInAnyCase) {
    const ArrowCase& c = GetParam();
    MemorySettingsStore store;
    store.setInt(c.sound ? "currentSoundVolume" : "currentMusicVolume", c.from);
    WindowRig rig(&store);
    rig.session->step();
    rig.sm().clearCounts();
    rig.tap(c.button);
    EXPECT_EQ(store.getInt(c.sound ? "currentSoundVolume" : "currentMusicVolume"), c.to);
    EXPECT_EQ(rig.shownBars(c.sound), std::vector<int>{c.to});
    // An arrow clicks even when the level cannot move, unlike a tap on the level already set.
    EXPECT_EQ(rig.sm().count("OptionsPlay"), 1);
}
INSTANTIATE_TEST_SUITE_P(Options, OptionsArrows, testing::ValuesIn(kArrows), caseName<ArrowCase>);

TEST(Options, MusicTurnedDownToZeroPausesAndComesBackWhereItWas) {
    MemorySettingsStore store;
    RecordingAudioDevice device;
    WindowRig rig(&store, &device);
    // Lets the music get well past its start; otherwise resuming and starting over would give
    // nearly the same time.
    for (int i = 0; i < 40; ++i) rig.session->step();
    rig.tap("MusicVolume0");
    const double at = rig.sm().music->time();
    EXPECT_TRUE(rig.sm().music->isPaused());
    // Thirty paused frames are far more than the tolerance below, so music that had silently run
    // on would be caught.
    for (int i = 0; i < 30; ++i) rig.session->step();
    rig.tap("MusicVolume5");
    EXPECT_TRUE(rig.sm().music->isPlaying());
    // The tap itself spans two frames in which the music may already play again, hence a margin of
    // two and a half.
    EXPECT_NEAR(rig.sm().music->time(), at, 2.5 / 60) << "resumed, not started over";
}

// A scratch directory named after the process id, so test processes running side by side keep
// apart. Two instances within one process would share it and clear each other's files.
class TempProfile {
  public:
    TempProfile()
        : dir_(std::filesystem::temp_directory_path() /
               ("hm-sound-" + std::to_string(::getpid()))) {
        // Leftovers of an earlier process with the same id would otherwise supply stored volumes.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempProfile() { std::filesystem::remove_all(dir_); }
    std::filesystem::path file() const { return dir_ / SqliteSettingsStore::kFileName; }

  private:
    std::filesystem::path dir_;
};

TEST(Options, VolumesSurviveARestart) {
    // Declared first so that it is destroyed last, after the stores that use the file inside it.
    TempProfile profile;
    {
        auto store = SqliteSettingsStore::open(profile.file()).value();
        WindowRig rig(store.get(), nullptr, 1, "mOptions");
        rig.session->step();
        rig.tap("SoundVolume2");
        // Nothing was stored for the music, which starts at 5; two presses take it to 7.
        rig.tap("MusicRight");
        rig.tap("MusicRight");
    }  // the game ends without saving anything else
    // The first store was closed at the end of the block, so these values can come only from the
    // file.
    auto store = SqliteSettingsStore::open(profile.file()).value();
    EXPECT_EQ(store->getInt("currentSoundVolume"), 2);
    EXPECT_EQ(store->getInt("currentMusicVolume"), 7);
    // No window is opened and no frame is run: the session has to apply the stored volumes while
    // it is being built.
    GameSession s({}, store.get());
    EXPECT_FLOAT_EQ(s.sound().audio1->volume(), 0.2f);
    EXPECT_FLOAT_EQ(s.sound().music->volume(), 0.7f);
}

// The windows as the game opens them: the camera's ShowTip puts the window in the window band,
// its close button's CloseTip takes it away again.
TEST(Options, TheGamesOwnWindowsHoldTheRunAndGiveItBack) {
    for (const char* name : {"Options", "mOptions"}) {
        SCOPED_TRACE(name);
        MemorySettingsStore store;
        GameSession s({}, &store);
        s.step();
        s.world().time().setTimeScale(2);
        GameObject& camera = *s.scene().findWithTag("MainCamera");
        s.scene().send(camera, "ShowTip", std::string(name));
        // The window, not the control of the same name that opens it.
        const std::string close = std::string(name) == "Options" ? "CloseOptions" : "ClosemOptions";
        // Several objects can bear the window's name, so a match must also be active and contain
        // the close button.
        auto openWindow = [&]() -> GameObject* {
            for (GameObject* o : s.scene().objects())
                if (o->name() == name && o->activeInHierarchy() && o->findDescendant(close))
                    return o;
            return nullptr;
        };
        GameObject* window = openWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->name(), name);
        EXPECT_NEAR(window->position().y, kWindowBandPosition.y, 1e-4);
        EXPECT_EQ(s.world().time().timeScale(), 0.0f);
        ASSERT_TRUE(window->findDescendant("MusicVolume10"));
        ASSERT_TRUE(window->findDescendant(close));
        s.step();
        // Sends the camera the message directly instead of tapping the close button; the step
        // after it lets the removal take effect.
        s.scene().send(camera, "CloseTip");
        s.step();
        EXPECT_FALSE(openWindow());
        // A scale of 1 here would mean that the window's own restore had not come last.
        EXPECT_EQ(s.world().time().timeScale(), 2.0f);
    }
}

TEST(Options, VolumeLevelNames) {
    EXPECT_EQ(volumeLevelIn("SoundVolume0", "SoundVolume"), 0);
    EXPECT_EQ(volumeLevelIn("SoundVolume10", "SoundVolume"), 10);
    // In turn: no number, above the top level, a leading zero, two signs, a trailing letter and
    // the wrong prefix. The result is -1 because 0 is a valid level.
    for (const char* bad : {"SoundVolume", "SoundVolume11", "SoundVolume05", "SoundVolume-1",
                            "SoundVolume+1", "SoundVolume1x", "MusicVolume3"})
        EXPECT_EQ(volumeLevelIn(bad, "SoundVolume"), -1) << bad;
}

}  // namespace
