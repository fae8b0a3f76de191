#pragma once

#include <span>
#include <string_view>

namespace hm {

class GameObject;
class Behaviour;

// The small behaviours a template hangs on an object by name: the decorations, the
// end-of-animation hooks, the press feedback and the sound diagnostic. Their scene references
// (a line's markers, a switch circle, a press feedback) are set by the template afterwards.
// Returns the behaviour added, or null for a name that is no small behaviour.
Behaviour* attachSmallBehaviour(GameObject& object, std::string_view name);

// Every name attachSmallBehaviour knows.
std::span<const std::string_view> smallBehaviourNames();

}  // namespace hm
