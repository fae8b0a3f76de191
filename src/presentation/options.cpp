/*
 * Runs the volume controls of an options window and holds the world's time scale at 0 while the
 * window is enabled. Each frame with pointer input goes from screen point to world point, to the
 * trigger area there, and on to its object's name, which picks a scale level or an arrow. Both
 * routes change a current level and then call SetVolume, the one place that stores the levels,
 * notifies the sound manager and updates the bars.
 */
#include "presentation/options.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/game_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "presentation/sound_manager.hpp"

namespace hm {

// Gives the level at the end of a control's name, or -1 when the name is no such control: with the
// prefix "SoundVolume", "SoundVolume10" gives 10 and "SoundVolume11" gives -1.
int volumeLevelIn(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    const std::string_view digits = name.substr(prefix.size());
    // "SoundVolume05" or "SoundVolume+5" is no control of the scale.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return -1;
    int k = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // The end check rejects trailing characters: "5x" parses as 5 but stops before the x.
    if (ec != std::errc{} || end != digits.data() + digits.size() || k < 0 || k > 10) return -1;
    return k;
}

void Options::onEnable() {
    Time& t = world().time();
    // Must be read before the scale is zeroed, since onDisable puts this value back.
    currentTimeScale = t.timeScale();
    t.setTimeScale(0);
}

void Options::onDisable() {
    world().time().setTimeScale(currentTimeScale);
}

void Options::start() {
    currentSoundVolume = SoundManager::kDefaultVolume;
    currentMusicVolume = SoundManager::kDefaultVolume;
    if (SettingsStore* store = world().settings()) {
        // Clamped while still a long long, so a huge stored number becomes 10 instead of being cut
        // to some other int.
        currentSoundVolume = static_cast<int>(std::clamp(
            store->getInt(SoundManager::kSoundVolumeKey, SoundManager::kDefaultVolume), 0LL, 10LL));
        currentMusicVolume = static_cast<int>(std::clamp(
            store->getInt(SoundManager::kMusicVolumeKey, SoundManager::kDefaultVolume), 0LL, 10LL));
    }
    // Also writes the clamped levels back, so a stored 15 is replaced by 10.
    SetVolume();
}

void Options::SetVolume() {
    if (SettingsStore* store = world().settings()) {
        // Compared before the writes below, after which the store would already match.
        const bool changed = store->getInt(SoundManager::kSoundVolumeKey) != currentSoundVolume ||
                             store->getInt(SoundManager::kMusicVolumeKey) != currentMusicVolume;
        store->setInt(SoundManager::kSoundVolumeKey, currentSoundVolume);
        store->setInt(SoundManager::kMusicVolumeKey, currentMusicVolume);
        // A volume the player chose must outlast the game: it is made durable at once rather
        // than whenever something else next saves the store.
        if (changed) store->save();
    }
    scene().sendToTag("SoundManager", "SetVolume");
    for (int k = 0; k < kLevels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (GameObject* o = scene().get(soundBar[i])) o->setActive(k == currentSoundVolume);
        if (GameObject* o = scene().get(musicBar[i])) o->setActive(k == currentMusicVolume);
    }
}

void Options::update() {
    const Input& in = world().input();
    if (!in.pointerIsDown && !in.pointerWentDown) return;
    pos = world().camera().screenToWorld(in.pointerScreen);
    TriggerArea* area = world().physics().overlapPoint(pos, buttons);
    tap1 = area;
    if (!area) return;
    const std::string name = area->gameObject().name();
    // Runs on every frame the pointer is held; the comparison with the current level keeps a
    // resting pointer from calling SetVolume again.
    if (in.pointerIsDown) {
        // Sliding along a scale sets it level by level, with a click at each change.
        if (int k = volumeLevelIn(name, "SoundVolume"); k >= 0 && k != currentSoundVolume) {
            currentSoundVolume = k;
            SetVolume();
        }
        if (int k = volumeLevelIn(name, "MusicVolume"); k >= 0 && k != currentMusicVolume) {
            currentMusicVolume = k;
            SetVolume();
        }
    }
    // Arrows act only on the frame the press begins, so holding one moves a single step.
    if (in.pointerWentDown) press(name);
}

void Options::press(const std::string& name) {
    // The arrows stop at the ends of the scale but click in any case.
    if (name == "SoundLeft") {
        if (currentSoundVolume > 0) --currentSoundVolume;
        SetVolume();
    } else if (name == "SoundRight") {
        // A level of 9 can still step to 10, the top.
        if (currentSoundVolume <= 9) ++currentSoundVolume;
        SetVolume();
    } else if (name == "MusicLeft") {
        if (currentMusicVolume > 0) --currentMusicVolume;
        SetVolume();
    } else if (name == "MusicRight") {
        if (currentMusicVolume <= 9) ++currentMusicVolume;
        SetVolume();
    }
}

}  // namespace hm
