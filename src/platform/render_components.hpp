#pragma once

#include <array>
#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace hm {

// Draw layers, back to front. Unknown names draw with "Default".
inline constexpr std::array<const char*, 6> kDrawLayers = {"Background",  "Default",  "Board",
                                                           "ModuleLayer", "TopLayer", "UI"};
int drawLayerIndex(const std::string& name);

// A named procedural drawing ("hexagon", "circle", "arrow", ...) of a given size in the
// object's frame. enabled() is shown/hidden.
class SpriteRenderer : public Component {
  public:
    std::string sprite = "hexagon";
    Color color{};
    Vec2 size{1, 1};
    bool flipX = false;
    std::string layer = "Default";
    int order = 0;
    float opacity = 1;  // multiplied into the colour; animators drive it
    float* opacitySlot() override { return &opacity; }
};

// A two-point line in the object's own frame.
class LineRenderer : public Component {
  public:
    std::array<Vec3, 2> points{};
    float width = 0.1f;
    Color color{};
    std::string layer = "Default";
    int order = 0;
    float opacity = 1;
    float* opacitySlot() override { return &opacity; }
    void setPosition(int index, Vec3 p) { points[static_cast<std::size_t>(index) & 1] = p; }
};

// A text label; the text may carry <color=#RRGGBB> / <color=#RRGGBBAA> tags.
class TextLabel : public Component {
  public:
    std::string text;
    float height = 0.5f;  // world units per line
    Color color{};
    enum class Align { Left, Center, Right } align = Align::Center;
    std::string layer = "UI";
    int order = 0;
    float opacity = 1;
    float* opacitySlot() override { return &opacity; }
};

}  // namespace hm
