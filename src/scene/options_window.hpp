#pragma once

#include <string>

#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace hm {

// Where windows open: the window band.
inline constexpr Vec3 kWindowBandPosition{6.0f, 41.0f, 0.0f};

// An options window: "Options" (in a level, closed by "CloseOptions") or "mOptions" (the main
// menu's, closed by "ClosemOptions"). Both hold the two volume scales ("SoundLeft",
// "SoundRight", "SoundVolume0" … "SoundVolume10", the same for "Music"), the colour-blind look's
// switch and the UI scale, and "CloudUpload"; the level's window also holds "Exit", and
// "SkipTutorial" while a tutorial holds the input. The level's window carries the tag "Options",
// so that leaving the window band removes it and with it gives back the time scale. Every
// control sits on the controls layer.
Template optionsWindowTemplate(const std::string& name = "Options");

// The two volume scales and the Options behaviour that answers them, for any window that holds
// them; the scales' centres at the given heights in the window's frame.
void addVolumeScales(GameObject& root, float soundY, float musicY);

// The look rows: the colour-blind look's switch and the UI scale with its value, at the given
// heights; the window grows with the scale up to the card's half extent times the scale, as far
// as the view holds it.
void addLookControls(GameObject& root, float toggleY, float scaleY, Vec2 cardHalf);

}  // namespace hm
