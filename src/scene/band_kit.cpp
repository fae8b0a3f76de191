/*
 * Builds the pieces that panels and windows are put together from: placed child objects with
 * sprites, labels, trigger areas and press feedback, and the state machine that slides a panel in
 * and out. The builders rest on one another: node() makes and places a child, sprite() and text()
 * give it something to draw, and control() and litFace() combine these into a tappable plate and
 * its lit state. Callers add further parts through the references returned.
 */
#include "scene/band_kit.hpp"

#include <algorithm>

#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "presentation/show_click.hpp"

namespace hm::band {

namespace {
constexpr float kSlideSeconds = 0.25f;
// Events fire when the clock passes their time; this is the first frame of a state.
constexpr float kAtOnce = 0.001f;
}  // namespace

GameObject& node(GameObject& parent, const std::string& name, Vec2 at, float rot) {
    GameObject& c = parent.scene().createChild(parent, name);
    c.setLocalPosition(toVec3(at));
    c.setLocalRotation(rot);
    return c;
}

SpriteRenderer& sprite(GameObject& o, const char* shape, Color color, Vec2 size, int order) {
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite = shape;
    sr.color = color;
    sr.size = size;
    sr.layer = "UI";
    sr.order = order;
    return sr;
}

// The object is named after its shape, so two icons of one shape under the same parent share a
// name.
GameObject& icon(GameObject& parent, const char* shape, Color color, Vec2 size, Vec2 at,
                 float rot) {
    GameObject& o = node(parent, shape, at, rot);
    sprite(o, shape, color, size, kIconOrder);
    return o;
}

GameObject& text(GameObject& parent, const std::string& name, Vec2 at, float height,
                 const std::string& t, Color color, int order, TextLabel::Align align) {
    GameObject& o = node(parent, name, at);
    auto& label = o.add<TextLabel>();
    label.text = t;
    label.height = height;
    label.color = color;
    label.layer = "UI";
    label.order = order;
    label.align = align;
    return o;
}

GameObject& labelled(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                     const std::string& label, Color plate, Color ink) {
    GameObject& c = control(parent, name, at, size, "roundedRect", plate);
    // The label takes 0.4 of the plate's height, up to 0.42: a plate 0.9 tall gets 0.36, while one
    // 1.1 tall would get 0.44 and is held at 0.42.
    text(c, "label", {0, 0}, std::min(0.42f, size.y * 0.4f), label, ink);
    return c;
}

// Adding to the orders keeps the parts stacked as they were: raised by 20, a plate at 10 and its
// label at 13 become 30 and 33. Parts added after the call are not raised.
void raise(GameObject& o, int by) {
    for (auto* sr : o.getAll<SpriteRenderer>()) sr->order += by;
    for (auto* t : o.getAll<TextLabel>()) t->order += by;
    for (GameObject* c : o.children()) raise(*c, by);
}

GameObject& control(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                    const char* shape, Color plate) {
    GameObject& c = node(parent, name, at);
    c.setLayer(board::kControlsLayer);
    c.setTag(board::kTagButton);
    auto& area = c.add<TriggerArea>();
    if (std::string(shape) == "circle") {
        // The width alone sets the radius, so a round control needs equal sides for its tap area
        // to match its plate.
        area.setCircle(size.x * 0.5f);
    } else {
        const float hx = size.x * 0.5f, hy = size.y * 0.5f;
        area.setPolygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
    }
    sprite(c, shape, plate, size, kControlOrder);
    // The edge object is made for every shape, but only a circle gets a ring to draw on it.
    GameObject& edge = node(c, "edge");
    if (std::string(shape) == "circle")
        sprite(edge, "ring", kControlEdge, {size.x * 0.96f, size.y * 0.96f}, kControlOrder);
    GameObject& blink = node(c, "click");
    sprite(blink, shape, Color{255, 255, 255, 70}, size, kClickOrder);
    // Hidden until ShowClick::Click shows it. Its order, 14, lies above the label's 13, and the
    // low alpha lets the face show through.
    blink.setActive(false);
    c.add<ShowClick>().click = blink.ref();
    return c;
}

GameObject& litFace(GameObject& controlObj, const char* name, Vec2 size, const char* shape,
                    Color color) {
    GameObject& lit = node(controlObj, name);
    sprite(lit, shape, color.withAlpha(70), size, kLitOrder);
    GameObject& rim = node(lit, "rim");
    sprite(
        rim, std::string(shape) == "circle" ? "ring" : "roundedRect", color,
        std::string(shape) == "circle" ? Vec2{size.x * 0.96f, size.y * 0.96f} : Vec2{size.x, 0.1f},
        kLitOrder);
    // Puts the bar, 0.1 tall, along the plate's lower edge: for a plate 1 tall its centre is at
    // -0.45 and it covers -0.5 to -0.4.
    if (std::string(shape) != "circle") rim.setLocalPosition({0, -size.y * 0.5f + 0.05f, 0});
    lit.setActive(false);
    return lit;
}

std::shared_ptr<const AnimController> slideController(const std::string& parameter, int inValue,
                                                      int outValue, Vec2 outOffset,
                                                      float outOpacity, bool startIn,
                                                      const std::string& keysOn,
                                                      const std::string& keysOff) {
    auto ctl = std::make_shared<AnimController>();
    // These numbers index ctl->states in the transitions and the entry below, so the states must
    // be pushed in this same order.
    enum { In, Out, SlideIn, SlideOut };
    ctl->states.push_back({"In", 0, false, {{0, {}, 1, 1}}, {}});
    ctl->states.push_back({"Out", 0, false, {{0, outOffset, 1, outOpacity}}, {}});
    AnimState slideIn{"SlideIn",
                      kSlideSeconds,
                      false,
                      {{0, outOffset, 1, outOpacity}, {kSlideSeconds, {}, 1, 1}},
                      {}};
    AnimState slideOut{"SlideOut",
                       kSlideSeconds,
                       false,
                       {{0, {}, 1, 1}, {kSlideSeconds, outOffset, 1, outOpacity}},
                       {}};
    // The message that switches the controls on waits for the end of the slide, so a slide-in
    // turned back earlier does not send it.
    if (!keysOn.empty()) slideIn.events.push_back({kSlideSeconds, keysOn});
    if (!keysOff.empty()) slideOut.events.push_back({kAtOnce, keysOff});
    ctl->states.push_back(slideIn);
    ctl->states.push_back(slideOut);
    // Either slide can be reversed while it is under way. No transition leads from a slide back to
    // In or Out; after the first move the panel alternates between the two slides.
    ctl->transitions = {{In, SlideOut, parameter, outValue},
                        {SlideIn, SlideOut, parameter, outValue},
                        {Out, SlideIn, parameter, inValue},
                        {SlideOut, SlideIn, parameter, inValue}};
    // In and Out carry no events, so the starting state sends neither message and the controls'
    // first condition has to be set elsewhere.
    ctl->entry = startIn ? In : Out;
    return ctl;
}

}  // namespace hm::band
