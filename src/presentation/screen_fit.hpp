#pragma once

namespace hm {

struct Camera;

// The part of a band the player must always see: the board with its panels, twice 5.6338
// units wide (x 0.366 to 11.634 around the band's centre x = 6) and 20 units tall. The camera
// fits exactly this, so the window agrees with the camera's own fitting when it is created.
inline constexpr float kBandWidth = 2 * 5.6338f;
inline constexpr float kBandHeight = 20.0f;

// The smallest camera half-height that shows the whole band on a screen of this size, in
// portrait and in landscape alike: the band's height fits, and so does its width. A screen
// with no size yet gets the half-height of the band's height.
float fitHalfHeight(int width, int height);

// Sets the camera's screen size and its half-height to fit it; the position is left alone (the
// camera's view owns that).
void fitCamera(Camera& camera, int width, int height);

}  // namespace hm
