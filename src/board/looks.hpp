#pragma once

#include "platform/object_ref.hpp"

namespace hm {

class World;

// How every piece of the machine changes what the player sees or hears. They live at the
// bottom of the machine's folders so that the board and the goals can use them without
// reaching up into the modules.

// Turns the "StartAnim" switch of a highlight on or off (nothing for a missing object).
void setStartAnim(World& world, ObjectRef highlight, bool on);
void setShown(World& world, ObjectRef obj, bool shown);

// Asks the sound manager for a named effect ("ErrorPlay", "ServoPlay", ...); nothing happens
// when the scene has none.
void requestSound(World& world, const char* request);

}  // namespace hm
