#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace hm {

// Draw layers, back to front. Unknown names draw with "Default".
inline constexpr std::array<const char*, 6> kDrawLayers = {"Background",  "Default",  "Board",
                                                           "ModuleLayer", "TopLayer", "UI"};
// The layer's place among kDrawLayers, or -1 for a name that is not one of them.
constexpr int knownDrawLayer(std::string_view name) {
    constexpr auto kNames = [] {
        std::array<std::string_view, kDrawLayers.size()> names{};
        for (std::size_t i = 0; i < kDrawLayers.size(); ++i) names[i] = kDrawLayers[i];
        return names;
    }();
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<int>(i);
    return -1;
}
// Most layers are set from the same literals, often the very ones above: those are known by
// where they lie before their text is read.
inline int knownDrawLayer(const char* name) {
    for (std::size_t i = 0; i < kDrawLayers.size(); ++i)
        if (name == kDrawLayers[i]) return static_cast<int>(i);
    return knownDrawLayer(std::string_view(name));
}
int drawLayerIndex(std::string_view name);
// The known layer's name as a string, for those who read it as one.
const std::string& drawLayerName(int index);

// A component's draw layer: set and read as its name, with its place among kDrawLayers looked
// up once when the name is set, so that painting sorts by a number instead of matching names
// every frame. A known name is kept as its place alone: every drawn piece made sets one, and
// copying its text each time is most of what making a sprite costs. Only a name outside the
// list is kept as text, so that it still reads back as it was given.
class DrawLayer {
  public:
    DrawLayer(const char* name) { *this = name; }
    DrawLayer(std::string name) { *this = std::string_view(name); }
    DrawLayer& operator=(const char* name) {
        const int known = knownDrawLayer(name);
        return known >= 0 ? setKnown(known) : setOther(name);
    }
    DrawLayer& operator=(const std::string& name) { return *this = std::string_view(name); }
    DrawLayer& operator=(std::string_view name) {
        const int known = knownDrawLayer(name);
        return known >= 0 ? setKnown(known) : setOther(name);
    }

    const std::string& name() const { return known_ ? drawLayerName(index_) : other_; }
    operator const std::string&() const { return name(); }
    int index() const { return index_; }
    friend bool operator==(const DrawLayer& a, std::string_view b) { return a.name() == b; }

  private:
    DrawLayer& setKnown(int index) {
        known_ = true;
        index_ = index;
        other_.clear();
        return *this;
    }
    DrawLayer& setOther(std::string_view name) {
        known_ = false;
        index_ = drawLayerIndex(name);
        other_ = name;
        return *this;
    }
    std::string other_;  // the name when it is not a known one
    int index_ = 0;
    bool known_ = true;
};

// A named procedural drawing ("hexagon", "circle", "arrow", ...) of a given size in the
// object's frame. enabled() is shown/hidden.
class SpriteRenderer final : public Component {
  public:
    SpriteRenderer() : Component(DrawKind::Sprite) {}
    std::string sprite = "hexagon";
    Color color{};
    Vec2 size{1, 1};
    bool flipX = false;
    DrawLayer layer = "Default";
    int order = 0;
    float opacity = 1;  // multiplied into the colour; animators drive it
    float* opacitySlot() override { return &opacity; }
};

// A two-point line in the object's own frame.
class LineRenderer : public Component {
  public:
    LineRenderer() : Component(DrawKind::Line) {}
    std::array<Vec3, 2> points{};
    float width = 0.1f;
    Color color{};
    DrawLayer layer = "Default";
    int order = 0;
    float opacity = 1;
    float* opacitySlot() override { return &opacity; }
    void setPosition(int index, Vec3 p) { points[static_cast<std::size_t>(index) & 1] = p; }
};

// A text label; the text may carry <color=#RRGGBB> / <color=#RRGGBBAA> tags.
class TextLabel final : public Component {
  public:
    TextLabel() : Component(DrawKind::Text) {}
    std::string text;
    float height = 0.5f;  // world units per line
    Color color{};
    enum class Align { Left, Center, Right } align = Align::Center;
    DrawLayer layer = "UI";
    int order = 0;
    float opacity = 1;
    float* opacitySlot() override { return &opacity; }
};

}  // namespace hm
