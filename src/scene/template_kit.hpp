#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_names.hpp"
#include "platform/animator.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class GameObject;
class SpriteRenderer;

// The direction of side k (1 to 6) of a hexagonal piece in its own frame, in degrees.
float sideAngle(int k);
// The probe point of side k: 0.5 from the centre towards that side.
Vec2 sideProbe(int k);

// The on/off pulse that every highlight runs, switched by its "StartAnim" parameter.
std::shared_ptr<const AnimController> highlightController();
// A highlight that is shown by activating its object: it pulses while shown.
std::shared_ptr<const AnimController> pulseController();

// The small kit every piece template is drawn with: sprites, children, outlines and the
// highlights that several subsystems share.
namespace kit {

inline constexpr float kCellDrawSize = 2 * board::kCircumradius * 0.95f;

SpriteRenderer& sprite(GameObject& o, const char* name, Color color, Vec2 size, const char* layer,
                       int order);
GameObject& child(GameObject& parent, std::string_view name, Vec2 local = {}, float rot = 0);
// The corners of a flat-topped hexagon of this circumradius.
std::vector<Vec2> hexagon(float circumradius);

// An error highlight: hidden until a contact shows it, pulsing while shown, and tagged so the
// reset after a run can find and hide every one of them.
ObjectRef errorHighlight(GameObject& parent, float size);
// A highlight switched by "StartAnim", invisible when off.
ObjectRef switchedHighlight(GameObject& parent, const char* shape, Color color, float size);
// Six hidden side pieces, one per side, drawn as "piece" sprites, in `colourBlind` in that look.
void sidePieces(GameObject& root, std::array<ObjectRef, 6>& out, Color color, Color colourBlind,
                float size, const char* layer, int order);

// Gives the sprite its colour for the colour-blind look as well (its own colour is the standard
// one) and draws it in the world's current look.
SpriteRenderer& styled(SpriteRenderer& sprite, Color colourBlind);
// A mark that only the colour-blind look shows.
SpriteRenderer& colourBlindMark(GameObject& parent, const char* name, const char* shape,
                                Color color, Vec2 size, const char* layer, int order);

}  // namespace kit
}  // namespace hm
