/*
 * Plays named sound requests from a fixed table, each on one of six effect players taken in turn,
 * and keeps a seventh player running for the music. messages() turns the table's rows into entries
 * that all lead to play(), so names, clips and pitch rules sit in one place. awake() fills the
 * player references and picks the first current player; without a current player a request is
 * counted but makes no sound. Volumes pass from the settings store to the players in awake() and
 * again in SetVolume().
 */
#include "presentation/sound_manager.hpp"

#include <algorithm>

#include "platform/game_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {

struct SoundManager::Request {
    const char* name;
    // Names the member, not a clip: play() reads the clip from the object at the moment of the
    // request, so one constant table serves every SoundManager.
    ClipRef SoundManager::*clip;
    bool followsTimeScale;
    // The error sound keeps its player current, so the next request cuts it off.
    bool advances = true;
};

namespace {

using S = SoundManager;

// ServoPlay picks its clip by the alternation step and is listed with servo1 only for its pitch
// rule; see play().
const S::Request kRequests[] = {
    {"ServoPlay", &S::servo1, true},
    {"ServoFinishPlay", &S::servoFinish, true},
    {"ServoMoverPlay", &S::servoMover, true},
    {"ServoSpinPlay", &S::servoSpin, true},
    {"CollectPlay", &S::collector, true},
    {"CollectorErrorPlay", &S::error, true},
    {"ErrorPlay", &S::error, true, false},
    {"CombinePlay", &S::combine, true},
    {"DragPlay", &S::drag, true},
    {"DropPlay", &S::drop, true},
    {"SelectPlay", &S::select, true},
    {"OrderChangePlay", &S::orderChange, true},
    {"SwitchChangePlay", &S::switchChange, true},
    {"RotateButtonPlay", &S::rotateButton, true},
    {"PlayButtonPlay", &S::playButton, true},
    {"StopButtonPlay", &S::stopButton, true},
    {"StepPlayButtonPlay", &S::stepPlayButton, true},
    {"LevelButtonPlay", &S::levelButton, true},
    {"CalcPlay", &S::calc, true},
    {"SpeedPlayButtonPlay", &S::speedPlayButton, false},
    {"TransitionPlay", &S::transition, false},
    {"LevelSuccessPlay", &S::levelSuccess, false},
    {"DeletePlay", &S::delete_, false},
    {"pModePlay", &S::pMode, false},
    {"PartChangePlay", &S::partChange, false},
    {"OptionsPlay", &S::options, false},
};

const S::Request& optionsRequest() {
    for (const auto& r : kRequests)
        if (std::string_view(r.name) == "OptionsPlay") return r;
    return kRequests[0];
}

float volumeOf(int level) {
    return static_cast<float>(level) * 0.1f;
}

}  // namespace

// Built once and shared by all objects of this class. The entries hold references to the rows,
// which stay valid because kRequests lives as long as the program. SetVolume has no row, so
// requestNames() does not list it.
const MessageTable* SoundManager::messages() const {
    static const MessageTable table = [] {
        std::vector<MessageTable::Entry> entries;
        for (const Request& r : kRequests)
            entries.push_back({internName(r.name), [&r](Behaviour& self, const Arg&) {
                                   static_cast<SoundManager&>(self).play(r);
                               }});
        entries.push_back({internName("SetVolume"), [](Behaviour& self, const Arg&) {
                               static_cast<SoundManager&>(self).SetVolume();
                           }});
        return MessageTable(nullptr, std::move(entries));
    }();
    return &table;
}

std::vector<std::string> SoundManager::requestNames() {
    std::vector<std::string> out;
    for (const Request& r : kRequests) out.emplace_back(r.name);
    return out;
}

// Without a store both levels are 5. A stored 14 reads as 10 and a stored -2 as 0; clamping before
// the cast to int keeps a huge value from wrapping.
void SoundManager::readVolumes(int& sound, int& musicVolume) const {
    sound = musicVolume = kDefaultVolume;
    if (SettingsStore* store = world().settings()) {
        sound =
            static_cast<int>(std::clamp(store->getInt(kSoundVolumeKey, kDefaultVolume), 0LL, 10LL));
        musicVolume =
            static_cast<int>(std::clamp(store->getInt(kMusicVolumeKey, kDefaultVolume), 0LL, 10LL));
    }
}

void SoundManager::awake() {
    if (SettingsStore* store = world().settings()) {
        if (!store->hasKey(kSoundVolumeKey)) store->setInt(kSoundVolumeKey, kDefaultVolume);
        if (!store->hasKey(kMusicVolumeKey)) store->setInt(kMusicVolumeKey, kDefaultVolume);
    }
    // The object is meant to carry seven players; any that are missing are added rather than
    // leaving requests with nothing to play on.
    std::vector<SoundPlayer*> players = gameObject().getAll<SoundPlayer>();
    while (players.size() < 7) players.push_back(&gameObject().add<SoundPlayer>());
    ComponentRef<SoundPlayer>* slots[] = {&audio1, &audio2, &audio3, &audio4,
                                          &audio5, &audio6, &music};
    // The first six players found serve the effects and the seventh the music; further ones are
    // left alone.
    for (std::size_t i = 0; i < 7; ++i) *slots[i] = players[i];
    music->setClip(Track);

    int sound = 0, musicVolume = 0;
    readVolumes(sound, musicVolume);
    for (SoundPlayer* p : effects()) p->setVolume(volumeOf(sound));
    music->setVolume(volumeOf(musicVolume));
    if (musicVolume > 0) music->play();
    // With c at 0 this makes audio1 current and leaves c at 1, ready for the request after the
    // first.
    advanceRotation();
}

std::array<SoundPlayer*, 6> SoundManager::effects() const {
    std::array<SoundPlayer*, 6> out{};
    const auto refs = effectRefs();
    for (std::size_t i = 0; i < refs.size(); ++i) out[i] = refs[i]->get();
    return out;
}

void SoundManager::advanceRotation() {
    // Only the next player is resolved, not all six.
    currentAudioSource = *effectRefs()[static_cast<std::size_t>(c)];
    // c stays one step ahead of the current player and wraps: at 5, audio6 has just become current
    // and audio1 is next.
    c = c == 5 ? 0 : c + 1;
}

void SoundManager::play(const Request& r) {
    if (counts_.empty()) counts_.assign(std::size(kRequests), 0);
    // The row's distance from the start of the table is its index, so r must be an element of
    // kRequests itself and not a copy.
    ++counts_[static_cast<std::size_t>(&r - kRequests)];
    const bool servo = r.clip == &SoundManager::servo1;
    if (SoundPlayer* p = currentAudioSource.get()) {
        p->setPitch(r.followsTimeScale ? world().time().timeScale() : 1.0f);
        // b runs 0, 1, 2, 3 and back to 0, so servo requests sound servo1, servo4, servo1, servo4.
        p->setClip(servo ? (b % 2 == 0 ? servo1 : servo4) : this->*r.clip);
        p->play();
    }
    if (r.advances) advanceRotation();
    if (servo) b = b == 3 ? 0 : b + 1;
}

void SoundManager::SetVolume() {
    int sound = 0, musicVolume = 0;
    readVolumes(sound, musicVolume);
    for (SoundPlayer* p : effects())
        if (p) p->setVolume(volumeOf(sound));
    if (music) music->setVolume(volumeOf(musicVolume));
    // The click comes after the new levels are set, so it is heard at the chosen volume. Its row
    // ignores the time scale, which keeps its pitch at 1 while the game stands still. It counts as
    // an OptionsPlay request.
    play(optionsRequest());
    if (!music) return;
    // Level 0 gives a volume of exactly 0, so the comparison holds. Music that is already playing
    // is not started again when only its level changed.
    if (music->volume() == 0) music->pause();
    if (music->volume() > 0 && !music->isPlaying()) music->play();
}

// An unknown name gives 0, and so does every name before the first request or just after
// clearCounts().
int SoundManager::count(const std::string& request) const {
    if (counts_.empty()) return 0;
    for (std::size_t i = 0; i < std::size(kRequests); ++i)
        if (request == kRequests[i].name) return counts_[i];
    return 0;
}

}  // namespace hm
