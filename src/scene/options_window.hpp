#pragma once

#include <string>

#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace hm {

// Where windows open: the window band.
inline constexpr Vec3 kWindowBandPosition{6.0f, 41.0f, 0.0f};

// An options window: "Options" (in the game, closed by "CloseOptions") or "mOptions" (the main
// menu's, closed by "ClosemOptions"). Both carry the tag "Options", so that leaving the window
// band removes either and with it gives back the time scale. Every control sits on the
// controls layer: "SoundLeft", "SoundRight", "SoundVolume0" … "SoundVolume10", the same for
// "Music", and the close button.
Template optionsWindowTemplate(const std::string& name = "Options");

// The two volume scales and the Options behaviour that answers them, for any window that holds
// them; the scales' centres at the given heights in the window's frame.
void addVolumeScales(GameObject& root, float soundY, float musicY);

}  // namespace hm
