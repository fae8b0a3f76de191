#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_device.hpp"

namespace hm {

class SoundManager;

// The game's sounds. Each is synthesised from a few tones, sweeps and soft noise when the game
// starts; a file data/sounds/NAME.wav takes the place of the synthesised clip of that name.
class ClipLibrary {
  public:
    // Every clip name the sound manager holds, the music ("Track") last.
    static const std::vector<std::string>& names();

    // The synthesised clips, made once per process and shared, overlaid with any readable WAV
    // file of the same name in soundsDir. A file that cannot be read is logged and skipped.
    static ClipLibrary load(const std::filesystem::path& soundsDir);

    ClipRef get(std::string_view name) const;
    // The synthesised clips were replaced by files for these names.
    const std::vector<std::string>& fromFiles() const { return fromFiles_; }

    // Gives the sound manager its clips, as the scene would.
    void assignTo(SoundManager& manager) const;

  private:
    std::map<std::string, ClipRef, std::less<>> clips_;
    std::vector<std::string> fromFiles_;
};

// One clip made afresh (what start-up costs); null for a name that is not a clip.
ClipRef synthesiseClip(std::string_view name);

}  // namespace hm
