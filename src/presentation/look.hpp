#pragma once

#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/world.hpp"

namespace hm {

class Scene;
class World;
struct Camera;

// The settings key of the colour-blind safe look: 1 on, 0 (or missing) off.
inline constexpr const char* kColourBlindLookKey = "colourBlindLook";

// The settings key of the UI scale, in percent: 75 to 200 in steps of 25.
inline constexpr const char* kUiScaleKey = "uiScale";
inline constexpr int kUiScaleMin = 75;
inline constexpr int kUiScaleMax = 200;
inline constexpr int kUiScaleStep = 25;
inline constexpr int kUiScaleDefault = 100;

// Any stored number as a UI scale the game offers: clamped to the range and rounded to the
// nearest step, so that a damaged or hand-edited value still gives a usable window.
int validUiScale(long long percent);

// Which look the world's pieces are drawn in and how large its windows are; one value each
// for the whole game.
struct LookState {
    bool colourBlind = false;
    int uiScale = kUiScaleDefault;
};

// Marks a drawn part of a piece with its colour in each look, or as a mark shown in one look
// only (the colour-blind look adds symbols that the standard look does without). It restyles
// the sprite renderer of its own object, so pieces created later and pieces already on the
// board agree.
class LookPart final : public Component {
  public:
    enum class Show { Both, ColourBlindOnly };
    Color standard{};
    Color colourBlind{};
    Show show = Show::Both;

    void apply(bool colourBlindLook);
};

// A part placed from the UI scale and the view: placed when enabled, then asleep until it or a
// parent moves or the view changes size; a new UI scale is applied by setUiScale.
class ScaledToView : public Behaviour {
  public:
    void onEnable() override {
        wakeOnChanges();
        apply();
    }
    void update() override {
        apply();
        sleepUpdates();
    }
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    virtual void apply() = 0;
};

// Marks a window (or panel) that grows and shrinks with the UI scale, text, controls and all,
// about its own origin. It never grows past what the view holds: its extent (half the card's
// width and height), scaled, stays inside the camera's view around viewCentre, so that no
// control of it is ever off screen, whatever the scale and the window's shape.
//
// A part that is not centred on the view (the results panel, low in the game band) may instead
// move: it grows about its home position and is pushed back toward the view's centre as little
// as it takes to stay inside.
class UiScaled : public ScaledToView {
  public:
    Vec2 halfExtent{1, 1};
    Vec2 viewCentre{};
    bool centredOnView = true;  // viewCentre is the object's own position
    bool mayMove = false;       // (when not centred) keep in view by moving rather than shrinking

    void apply() override;

  private:
    // What the last apply() read and left: while none of it has changed, applying again would
    // write the same scale and place, so it is not worked out again.
    struct Seen {
        int uiScale = 0;
        float halfHeight = 0;
        int screenWidth = 0, screenHeight = 0;
        Vec2 halfExtent{}, viewCentre{};
        bool centredOnView = false, mayMove = false;
        Vec3 position{}, scale{};
        bool operator==(const Seen&) const = default;
    };
    bool homeKnown_ = false;
    Vec3 home_{};
    bool seenValid_ = false;
    Seen seen_{};
};

// The scale a UiScaled part is drawn at: the wanted scale, or less when that would take a part
// of halfExtent around centre out of the camera's view around viewCentre (a small margin kept).
float fittedUiScale(float wanted, Vec2 centre, Vec2 viewCentre, Vec2 halfExtent,
                    const Camera& camera);
// Where a part of halfExtent (already scaled) at home must stand to be inside the camera's view
// around viewCentre: home itself when it fits, else moved toward viewCentre only as far as
// needed.
Vec2 keptInView(Vec2 home, Vec2 viewCentre, Vec2 halfExtent, const Camera& camera);

// A rectangle in world units.
struct Area {
    Vec2 min{}, max{};
    bool operator==(const Area&) const = default;
};

// Where a group of the game band's controls stands at a UI scale: a point p of the group at
// 100% goes to offset + p * scale.
struct BandPlacement {
    float scale = 1;
    Vec2 offset{};
};

// Where a group stands when the view has no room beside the board (an upright screen) and the
// controls grow past 100%: the groups stack in lines above and below the board's free area and
// the board's view zooms out to hold them. A line either keeps its parts side by side as at 100%
// (as large as the view's width lets them) or breaks into rows; which lines break is chosen so
// that the parts grow most on average while the board keeps its share of the screen.
struct StackSlot {
    int part = 0;   // 0: not stacked; the groups of one part move together
    int line = 0;   // 1, 2, ... above the free area, -1, -2, ... below it, counted outward
    int panel = 0;  // the panels that take turns in one line (play 1, module 2) share its room
    int row = 0;    // its row once its line breaks, counted outward from the board
    int align = 0;  // in its row: -1 against the view's left edge, 1 against its right, 0 centred
    Area extent{};  // the part's own extent at 100%
    bool operator==(const StackSlot&) const = default;
};

// Lays out one group of the game band's controls (a row of the palette, the run controls, the
// bars) at the UI scale. The board's free area (keepClear) is never covered: in place, the group
// grows about its pivot only as far as it stays clear of it and inside the view. Where the view
// has room beside the board (a landscape screen), a group with a side goes there instead, to a
// box beside the free area between sideBottom and sideTop, and grows as far as that box holds.
// Below 100% every group shrinks in place about its pivot.
struct BandGroup {
    Area extent;     // at 100%, in world units
    Vec2 pivot{};    // the point it grows about in place
    Area keepClear;  // the board's free area
    int side = 0;    // -1 left of the board, 1 right of it, 0 always in place
    float sideBottom = 0, sideTop = 0;
    Vec2 viewCentre{};  // where the camera looks when the group is shown
    // Where the view has at least besideWidth of room left of the board's edge at x boardLeft
    // (the groups with a side have moved there), keepClearBeside is kept clear instead of
    // keepClear.
    float besideWidth = 0, boardLeft = 0;
    Area keepClearBeside{};
    StackSlot stack{};
    bool operator==(const BandGroup&) const = default;
};
BandPlacement placeBandGroup(const BandGroup& group, float wanted, const Camera& camera);

// The band laid out as a stack (see StackSlot) for a screen of this size, or off when the view
// has room beside the board, the wanted scale is 100% or less, or no stack lets the controls
// grow while the board keeps at least wanted^-0.75 of its size on screen (59% at 200%).
struct BandStack {
    bool on = false;
    float scale = 1;       // the parts' mean size on screen against 100%
    float zoom = 1;        // the view's half-height over the one fitted to the band
    Vec2 centre{};         // where the camera looks
    float viewBottom = 0;  // the view's lower edge, which the panels slide out past
    std::vector<std::pair<int, BandPlacement>> parts;  // by StackSlot::part, in world units
    const BandPlacement* placement(int part) const;
};
// Each part is given once, by any group of it; free is the board's free area and centre where
// the band's view looks at 100%.
BandStack stackBand(const std::vector<BandGroup>& parts, Area free, Vec2 centre, float wanted,
                    int screenWidth, int screenHeight);

// The game band's stack as the world's scale and screen make it. buildGameBand gives the parts.
struct BandStackState {
    std::vector<BandGroup> parts;
    Area free{};
    Vec2 centre{};
    bool zoomed = false;  // the camera stands where the stack put it
    int forScale = -1, forWidth = -1, forHeight = -1;
    BandStack stack;
};
const BandStack& bandStack(World& world);
// In the game band, puts the camera where the band's stack looks (and back where the band's fit
// puts it once the stack is off); elsewhere leaves it as fitted. Run before each frame's input
// is read and after each jump of the camera, so that a frame reads and draws one view.
void fitBandView(World& world);

// Puts its object where its group's placement takes it, at the world's UI scale, every frame
// (so a change of scale or of the window's shape shows at once). The object's position at 100%
// is its position when first placed. A group that slides out of view with its parent (the play
// and module panels) keeps sliding wholly out however much it grew: slideOut is the parent's
// local y when it is out.
class BandScaled : public ScaledToView {
  public:
    BandGroup group;
    float slideOut = 0;

    void apply() override;

  private:
    // What the last apply() read and left (see UiScaled::Seen).
    struct Seen {
        int uiScale = 0;
        float halfHeight = 0;
        int screenWidth = 0, screenHeight = 0;
        float slideOut = 0, parentY = 0;
        Vec3 position{}, scale{};
        BandGroup group{};
        bool operator==(const Seen&) const = default;
    };
    bool homeKnown_ = false;
    Vec3 home_{};
    Vec2 homeScale_{1, 1};
    bool seenValid_ = false;
    Seen seen_{};
};

bool colourBlindLook(World& world);
// Switches the world to the look and restyles every marked part in the scene, shown or not.
void setColourBlindLook(World& world, bool on);

inline int uiScale(World& world) {
    return world.state<LookState>().uiScale;
}
// Sets the world's UI scale (made valid first) and resizes every scaled window in the scene.
void setUiScale(World& world, int percent);

}  // namespace hm
