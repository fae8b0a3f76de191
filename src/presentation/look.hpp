#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace hm {

class Scene;
class World;

// The settings key of the colour-blind safe look: 1 on, 0 (or missing) off.
inline constexpr const char* kColourBlindLookKey = "colourBlindLook";

// Which look the world's pieces are drawn in; one value for the whole game.
struct LookState {
    bool colourBlind = false;
};

// Marks a drawn part of a piece with its colour in each look, or as a mark shown in one look
// only (the colour-blind look adds symbols that the standard look does without). It restyles
// the sprite renderer of its own object, so pieces created later and pieces already on the
// board agree.
class LookPart : public Component {
  public:
    enum class Show { Both, ColourBlindOnly };
    Color standard{};
    Color colourBlind{};
    Show show = Show::Both;

    void apply(bool colourBlindLook);
};

bool colourBlindLook(World& world);
// Switches the world to the look and restyles every marked part in the scene, shown or not.
void setColourBlindLook(World& world, bool on);

}  // namespace hm
