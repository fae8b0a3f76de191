#pragma once

#include <memory>
#include <string>

#include "platform/animator.hpp"
#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/render_components.hpp"
#include "scene/palette.hpp"

namespace hm::band {

// Draw orders on the "UI" layer, back to front.
inline constexpr int kPanelOrder = 5;
inline constexpr int kControlOrder = 10;
inline constexpr int kLitOrder = 11;
inline constexpr int kIconOrder = 12;
inline constexpr int kTextOrder = 13;
inline constexpr int kClickOrder = 14;
// The results panel draws over everything of the game band.
inline constexpr int kCardOrder = 20;

inline constexpr Color kControl{38, 45, 57, 255};
inline constexpr Color kControlEdge{78, 90, 110, 255};
inline constexpr Color kAccent{170, 221, 51, 255};
inline constexpr Color kRun{88, 196, 120, 255};
inline constexpr Color kStop{226, 88, 76, 255};
inline constexpr Color kDim{120, 130, 148, 255};
inline constexpr Color kCard{26, 31, 40, 242};

GameObject& node(GameObject& parent, const std::string& name, Vec2 at = {}, float rot = 0);
SpriteRenderer& sprite(GameObject& o, const char* shape, Color color, Vec2 size,
                       int order = kIconOrder);
GameObject& icon(GameObject& parent, const char* shape, Color color, Vec2 size, Vec2 at = {},
                 float rot = 0);
GameObject& text(GameObject& parent, const std::string& name, Vec2 at, float height,
                 const std::string& t, Color color, int order = kTextOrder,
                 TextLabel::Align align = TextLabel::Align::Center);

// A tappable control on the controls layer, named as the dispatcher knows it: a plate of the
// given shape ("circle" or "roundedRect") with a trigger area of the same extent and a blink
// for the press.
GameObject& control(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                    const char* shape, Color plate = kControl);
// A control with a one-line label on its plate.
GameObject& labelled(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                     const std::string& label, Color plate = kControl, Color ink = palette::kText);
// Draws an object's parts, and its children's, `by` orders further forward: how a window's
// controls come to stand above its card.
void raise(GameObject& o, int by);
// A lit face over a control: a coloured ring or frame shown while its state holds.
GameObject& litFace(GameObject& controlObj, const char* name, Vec2 size, const char* shape,
                    Color color);

// A panel that slides between its resting place and an offset where it is faded out: the
// parameter's inValue brings it in, outValue takes it out; the messages (may be empty) switch
// its controls on once it has arrived and off as soon as it starts to leave.
std::shared_ptr<const AnimController> slideController(const std::string& parameter, int inValue,
                                                      int outValue, Vec2 outOffset,
                                                      float outOpacity, bool startIn,
                                                      const std::string& keysOn,
                                                      const std::string& keysOff);

}  // namespace hm::band
