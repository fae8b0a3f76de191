/*
 * Builds the shared parts of the piece templates: side directions, two highlight animations,
 * sprites, child objects and highlight objects. The kit functions build on each other: highlights
 * and side pieces are made as children that get a sprite, and those with a second colour pass
 * through a look part that applies the world's current look at once. The two animation controllers
 * are built on first use and then shared as constants, so whoever holds one must not expect to
 * tune it for one object. Highlights are handed back as object references, sprites and children as
 * plain references.
 */
#include "scene/template_kit.hpp"

#include <cmath>

#include "platform/game_object.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "presentation/look.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/palette.hpp"

namespace hm {

// Side 1 points straight up at 90 degrees and each further side lies 60 degrees clockwise: side 2
// is at 30, side 4 at -90, side 6 at -210. The result is not brought into a 0 to 360 range.
float sideAngle(int k) {
    return 90.0f - 60.0f * static_cast<float>(k - 1);
}

// Side 1 gives (0, 0.5) and side 2 about (0.433, 0.25), in the piece's own frame before any turn.
Vec2 sideProbe(int k) {
    const float a = radians(sideAngle(k));
    return {0.5f * std::cos(a), 0.5f * std::sin(a)};
}

std::shared_ptr<const AnimController> highlightController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        // The transitions below name states by their index, so "Off" must stay first and "On"
        // second.
        ctl->states.push_back({"Off", 0, false, {{0, {}, 1, 0}}, {}});
        // The first and last keys are equal, so the loop closes without a jump.
        ctl->states.push_back({"On",
                               1.0f,
                               true,
                               {{0, {}, 1, 0.55f}, {0.5f, {}, 1.04f, 1}, {1.0f, {}, 1, 0.55f}},
                               {}});
        ctl->transitions.push_back({-1, 1, "StartAnim", 1});
        ctl->transitions.push_back({-1, 0, "StartAnim", 0});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

std::shared_ptr<const AnimController> pulseController() {
    static const auto c = [] {
        auto ctl = std::make_shared<AnimController>();
        // There is no transition and no parameter here: the one state loops from full to 0.45 at
        // 0.3 and back to full at 0.6.
        ctl->states.push_back(
            {"Pulse", 0.6f, true, {{0, {}, 1, 1}, {0.3f, {}, 1, 0.45f}, {0.6f, {}, 1, 1}}, {}});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return c;
}

namespace kit {

SpriteRenderer& sprite(GameObject& o, const char* name, Color color, Vec2 size, const char* layer,
                       int order) {
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite = name;
    sr.color = color;
    sr.size = size;
    sr.layer = layer;
    sr.order = order;
    return sr;
}

GameObject& child(GameObject& parent, std::string_view name, Vec2 local, float rot) {
    GameObject& c = parent.scene().createChild(parent, name);
    c.setLocalPosition(toVec3(local));
    c.setLocalRotation(rot);
    return c;
}

// The first corner lies at angle 0 and the rest follow counterclockwise. Radius 1 gives (1, 0),
// then about (0.5, 0.866), which puts an edge, not a corner, at the top.
std::vector<Vec2> hexagon(float circumradius) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 6; ++i) {
        const float a = radians(60.0f * static_cast<float>(i));
        pts.push_back({circumradius * std::cos(a), circumradius * std::sin(a)});
    }
    return pts;
}

ObjectRef errorHighlight(GameObject& parent, float size) {
    GameObject& h = child(parent, "blockAnim");
    h.setTag(board::kTagBlockActive);
    // The frame, disc and cross take orders 5, 6 and 7 in one layer, so the cross stays readable
    // on top of the disc.
    styled(sprite(h, "hexagonFrame", palette::kError, {size, size}, "TopLayer", 5),
           palette::colourBlind::kError);
    // In the colour-blind look an error also reads by its shape: a cross on a disc, which no
    // selection or other highlight has.
    colourBlindMark(h, "errorDisc", "circle", palette::colourBlind::kError,
                    {0.42f * size, 0.42f * size}, "TopLayer", 6);
    colourBlindMark(h, "errorCross", "cross", palette::colourBlind::kErrorMark,
                    {0.24f * size, 0.24f * size}, "TopLayer", 7);
    h.add<Animator>().controller = pulseController();
    // Hiding the parent hides the disc and cross along with it, so showing the highlight takes a
    // single activation.
    h.setActive(false);
    return h.ref();
}

ObjectRef switchedHighlight(GameObject& parent, const char* shape, Color color, float size) {
    GameObject& h = child(parent, "highlight");
    // The object stays active, unlike the error highlight, so the zero opacity is what keeps it
    // unseen before its animation first runs.
    sprite(h, shape, color, {size, size}, "TopLayer", 2).opacity = 0;
    h.add<Animator>().controller = highlightController();
    return h.ref();
}

void sidePieces(GameObject& root, std::array<ObjectRef, 6>& out, Color color, Color colourBlind,
                float size, const char* layer, int order) {
    static const char* const kNames[6] = {"indicator1", "indicator2", "indicator3",
                                          "indicator4", "indicator5", "indicator6"};
    for (int k = 1; k <= 6; ++k) {
        // The piece is turned by its side's angle less 90 degrees, so side 1 is unturned and side
        // 2 is turned by -60. Every piece sits at the root's centre; only the turn tells them
        // apart. Side k lands in slot k - 1 of the output.
        GameObject& piece =
            child(root, kNames[static_cast<std::size_t>(k - 1)], {}, sideAngle(k) - 90.0f);
        styled(sprite(piece, "piece", color, {size, size}, layer, order), colourBlind);
        piece.setActive(false);
        out[static_cast<std::size_t>(k - 1)] = piece.ref();
    }
}

SpriteRenderer& styled(SpriteRenderer& sprite, Color colourBlind) {
    auto& part = sprite.gameObject().add<LookPart>();
    // The sprite's present colour is taken as the standard one, so it must be set before this call
    // and read before the look is applied.
    part.standard = sprite.color;
    part.colourBlind = colourBlind;
    part.apply(colourBlindLook(sprite.world()));
    return sprite;
}

SpriteRenderer& colourBlindMark(GameObject& parent, const char* name, const char* shape,
                                Color color, Vec2 size, const char* layer, int order) {
    GameObject& m = child(parent, name);
    auto& sr = sprite(m, shape, color, size, layer, order);
    auto& part = m.add<LookPart>();
    part.colourBlind = color;
    part.show = LookPart::Show::ColourBlindOnly;
    // Applied at once, so a mark made in the standard look starts out hidden instead of waiting
    // for the next change of look.
    part.apply(colourBlindLook(sr.world()));
    return sr;
}

}  // namespace kit
}  // namespace hm
