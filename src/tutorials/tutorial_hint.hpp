#pragma once

#include <string>

#include "platform/math.hpp"

namespace hm {

class GameObject;
struct Camera;

// A hint object: a pulsing ring drawn over what the player is to touch, with a one-line caption
// under it. It is a child of the tutorial object, named as the hint, hidden until a script
// shows it, and centred on `at` in the tutorial's frame (a cell's centre; a hint over a control is
// moved onto the control by its script, wherever the control's panel has carried it).
GameObject& addHint(GameObject& tutorial, const std::string& name, Vec2 at,
                    const std::string& caption);

// One frame of a shown hint: the ring breathes; a hint that follows a control takes the
// control's size and is drawn only while the control is there (`control` null: it is not).
// The caption keeps inside the camera's view.
void pulseHint(GameObject& hint, long long frame, bool followsControl, const GameObject* control,
               const Camera& view);
// Whether the hint is drawn on this frame (shown and with its look on).
bool hintDrawn(const GameObject& hint);

}  // namespace hm
