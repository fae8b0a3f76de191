#include "platform/painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/game_object.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"

namespace hm {

float PixelFrame::scale() const {
    return std::sqrt(std::fabs(ex.x * ey.y - ex.y * ey.x));
}

namespace {

constexpr float kSqrt3 = 1.7320508f;
constexpr Color kMissing{255, 0, 255, 255};

// Builds shapes in the sprite's local frame and hands them to the canvas in pixels.
struct Shape {
    Canvas& canvas;
    const PixelFrame& frame;
    Vec2 size;
    Color color;
    std::vector<Vec2>& local;
    std::vector<Vec2>& pixels;

    float hx() const { return size.x * 0.5f; }
    float hy() const { return size.y * 0.5f; }

    void toPixels() {
        pixels.clear();
        for (Vec2 p : local) pixels.push_back(frame.apply(p));
    }
    void fill() {
        toPixels();
        canvas.fillPolygon(pixels, color);
        local.clear();
    }
    void stroke(float localWidth, bool closed) {
        toPixels();
        canvas.strokePolyline(pixels, localWidth * frame.scale(), color, closed);
        local.clear();
    }
    int segmentsFor(float localRadius, float sweepDegrees) const {
        const int full = circleSegments(localRadius * frame.scale());
        return std::max(2, static_cast<int>(std::ceil(full * std::fabs(sweepDegrees) / 360.0f)));
    }
    // Points on an ellipse from one angle to another (degrees, counter-clockwise positive),
    // both ends included unless the sweep is a whole turn.
    void arc(Vec2 centre, Vec2 radius, float fromDeg, float toDeg, bool wholeTurn = false) {
        const int n = segmentsFor(std::max(radius.x, radius.y), toDeg - fromDeg);
        const int last = wholeTurn ? n - 1 : n;
        for (int i = 0; i <= last; ++i) {
            const float a = radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / n);
            local.push_back({centre.x + radius.x * std::cos(a), centre.y + radius.y * std::sin(a)});
        }
    }
    void ellipse(Vec2 centre, Vec2 radius) { arc(centre, radius, 0, 360, true); }
    void hexagon(float scale = 1.0f) {
        for (int k = 0; k < 6; ++k) {
            const float a = radians(60.0f * static_cast<float>(k));
            local.push_back({hx() * scale * std::cos(a), hy() * scale * std::sin(a)});
        }
    }
    void rect(float x0, float y0, float x1, float y1) {
        local.insert(local.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    void roundedBox(Vec2 centre, Vec2 half, float radius) {
        const float r = std::min({radius, half.x, half.y});
        const Vec2 in{half.x - r, half.y - r};
        arc(centre + Vec2{in.x, in.y}, {r, r}, 0, 90);
        arc(centre + Vec2{-in.x, in.y}, {r, r}, 90, 180);
        arc(centre + Vec2{-in.x, -in.y}, {r, r}, 180, 270);
        arc(centre + Vec2{in.x, -in.y}, {r, r}, 270, 360);
        fill();
    }
    void roundedRect(float radius) { roundedBox({}, {hx(), hy()}, radius); }
};

void drawHexagon(Shape& s) {
    s.hexagon();
    s.fill();
}

void drawHexagonFrame(Shape& s) {
    s.hexagon();
    s.stroke(0.08f * s.size.x, true);
}

void drawCircle(Shape& s) {
    s.ellipse({}, {s.hx(), s.hy()});
    s.fill();
}

void drawRing(Shape& s) {
    s.ellipse({}, {s.hx(), s.hy()});
    s.stroke(0.12f * s.size.x, true);
}

void drawRect(Shape& s) {
    s.rect(-s.hx(), -s.hy(), s.hx(), s.hy());
    s.fill();
}

void drawRoundedRect(Shape& s) {
    s.roundedRect(0.2f * std::min(s.size.x, s.size.y));
}

void drawCard(Shape& s) {
    s.roundedRect(0.05f * std::min(s.size.x, s.size.y));
}

void drawBar(Shape& s) {
    s.roundedRect(std::min(s.hx(), s.hy()));
}

void drawArrow(Shape& s) {
    const float shaft = 0.2f * s.size.x;
    const float headBase = 0;  // the head is the top half
    s.local.insert(s.local.end(), {{0, s.hy()},
                                   {-s.hx(), headBase},
                                   {-shaft, headBase},
                                   {-shaft, -s.hy()},
                                   {shaft, -s.hy()},
                                   {shaft, headBase},
                                   {s.hx(), headBase}});
    s.fill();
}

void drawChevron(Shape& s) {
    // Arms as thick as about a quarter of the box, ends cut upright.
    const float t = 0.38f * s.size.y;
    s.local.insert(s.local.end(), {{0, s.hy()},
                                   {-s.hx(), -s.hy() + t},
                                   {-s.hx(), -s.hy()},
                                   {0, s.hy() - t},
                                   {s.hx(), -s.hy()},
                                   {s.hx(), -s.hy() + t}});
    s.fill();
}

void drawTriangle(Shape& s) {
    s.local.insert(s.local.end(), {{0, s.hy()}, {-s.hx(), -s.hy()}, {s.hx(), -s.hy()}});
    s.fill();
}

void drawPiece(Shape& s) {
    const float r = s.hx();
    const float yScale = s.size.x != 0 ? s.size.y / s.size.x : 1.0f;
    const float outerY = r * kSqrt3 * 0.5f;
    const float innerY = outerY - 0.22f * s.size.x;
    // Half the gap between neighbouring pieces, measured across the corner radius at 60 deg.
    const float shift = 0.01f * s.size.x / (kSqrt3 * 0.5f);
    const float outerX = r * 0.5f - shift;
    const float innerX = r * 0.5f * innerY / outerY - shift;
    if (innerX <= 0 || innerY <= 0) return;
    s.local.insert(s.local.end(), {{-outerX, outerY * yScale},
                                   {-innerX, innerY * yScale},
                                   {innerX, innerY * yScale},
                                   {outerX, outerY * yScale}});
    s.fill();
}

// A 240-degree arc leaving a gap centred on +y, travelling clockwise from 30 degrees round to
// 150 degrees, where the head points back into the gap. Mirrored, it turns the other way.
void drawArcArrow(Shape& s, bool clockwise) {
    const float r = s.hx();
    const float yScale = s.size.x != 0 ? s.size.y / s.size.x : 1.0f;
    const float band = 0.06f * s.size.x;  // half the width
    const float barb = 0.19f * s.size.x;
    const float headDegrees = 0.28f * s.size.x / r * (180.0f / kPi);
    const float start = 30, end = -210;
    const float mirror = clockwise ? 1.0f : -1.0f;
    auto at = [&](float deg, float radius) {
        const float a = radians(deg);
        return Vec2{mirror * radius * std::cos(a), yScale * radius * std::sin(a)};
    };
    const int n = s.segmentsFor(r + band, end - start);
    for (int i = 0; i <= n; ++i)
        s.local.push_back(at(start + (end - start) * static_cast<float>(i) / n, r + band));
    s.local.push_back(at(end, r + barb));
    s.local.push_back(at(end - headDegrees, r));
    s.local.push_back(at(end, r - barb));
    for (int i = n; i >= 0; --i)
        s.local.push_back(at(start + (end - start) * static_cast<float>(i) / n, r - band));
    s.fill();
}

void drawArcArrowCW(Shape& s) {
    drawArcArrow(s, true);
}
void drawArcArrowCCW(Shape& s) {
    drawArcArrow(s, false);
}

void drawDot(Shape& s) {
    s.ellipse({}, {0.15f * s.size.x, 0.15f * s.size.x});
    s.fill();
}

// One outline of the two crossing arms, so that a translucent X has no darker middle.
void drawCross(Shape& s) {
    const float t = 0.1f * std::min(s.size.x, s.size.y);  // half the arm thickness
    if (s.size.x <= 0 || s.size.y <= 0) return;
    const Vec2 d1 = Vec2{s.size.x, s.size.y} * (1.0f / length(s.size));
    const Vec2 n1{-d1.y, d1.x};
    // Arm length so that the square-cut ends stay inside the box.
    const float len =
        std::min((s.hx() - std::fabs(n1.x) * t) / d1.x, (s.hy() - std::fabs(n1.y) * t) / d1.y);
    if (len <= t) return;
    const std::array<Vec2, 4> arms = {d1, Vec2{-d1.x, d1.y}, d1 * -1.0f, Vec2{d1.x, -d1.y}};
    // Arms in counter-clockwise order of direction.
    std::array<Vec2, 4> sorted = arms;
    std::sort(sorted.begin(), sorted.end(),
              [](Vec2 a, Vec2 b) { return std::atan2(a.y, a.x) < std::atan2(b.y, b.x); });
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 u = sorted[i], next = sorted[(i + 1) % 4];
        const Vec2 right{u.y, -u.x}, left{-u.y, u.x};
        s.local.push_back(u * len + right * t);
        s.local.push_back(u * len + left * t);
        // Where this arm's left edge meets the next arm's right edge: p.left = t, p.nextRight = t.
        const Vec2 nr{next.y, -next.x};
        const float det = left.x * nr.y - left.y * nr.x;
        if (std::fabs(det) > 1e-6f)
            s.local.push_back({(t * nr.y - left.y * t) / det, (left.x * t - t * nr.x) / det});
    }
    s.fill();
}

// A progress meter of six cells, the first `filled` of them lit, the others faint.
template <int filled>
void drawMeter(Shape& s) {
    constexpr int kCells = 6;
    const float gap = std::min(0.25f * s.size.y, 0.04f * s.size.x);
    const float cell = (s.size.x - gap * (kCells - 1)) / kCells;
    if (cell <= 0 || s.size.y <= 0) return;
    const Color lit = s.color;
    for (int i = 0; i < kCells; ++i) {
        s.color = i < filled ? lit : lit.withAlpha(static_cast<std::uint8_t>(lit.a / 4));
        const float cx = -s.hx() + cell * 0.5f + static_cast<float>(i) * (cell + gap);
        s.roundedBox({cx, 0}, {cell * 0.5f, s.hy()}, 0.3f * std::min(cell, s.size.y));
    }
    s.color = lit;
}

// Two play triangles nose to tail, pointing along +y.
void drawFastForward(Shape& s) {
    s.local.insert(s.local.end(), {{0, 0}, {-s.hx(), -s.hy()}, {s.hx(), -s.hy()}});
    s.fill();
    s.local.insert(s.local.end(), {{0, s.hy()}, {-s.hx(), 0}, {s.hx(), 0}});
    s.fill();
}

// A play triangle pointing along +y with a bar across its nose.
void drawStepForward(Shape& s) {
    const float bar = 0.2f * s.size.y;
    s.local.insert(s.local.end(), {{0, s.hy() - bar}, {-s.hx(), -s.hy()}, {s.hx(), -s.hy()}});
    s.fill();
    s.rect(-s.hx(), s.hy() - bar * 0.7f, s.hx(), s.hy());
    s.fill();
}

// A check mark filling the box, its stroke 0.16 of the smaller side.
void drawTick(Shape& s) {
    const float w = 0.16f * std::min(s.size.x, s.size.y);
    s.local.insert(s.local.end(), {{-s.hx(), 0.05f * s.size.y},
                                   {-0.15f * s.size.x, -s.hy() + 0.12f * s.size.y},
                                   {s.hx(), s.hy()}});
    s.stroke(w, false);
}

// A closed padlock: a shackle arc over a rounded body.
void drawPadlock(Shape& s) {
    const float bodyTop = 0.1f * s.size.y;
    s.roundedBox({0, (bodyTop - s.hy()) * 0.5f}, {s.hx(), (bodyTop + s.hy()) * 0.5f},
                 0.15f * s.size.x);
    const float r = 0.3f * s.size.x;
    s.arc({0, bodyTop}, {r, s.hy() - bodyTop - 0.06f * s.size.y}, 0, 180);
    s.stroke(0.12f * s.size.x, false);
}

// A bin: lid with a handle and a tapering body with two grooves cut out by the backdrop.
void drawTrash(Shape& s) {
    const float lid = 0.12f * s.size.y;
    s.rect(-s.hx(), s.hy() - 2 * lid, s.hx(), s.hy() - lid);
    s.fill();
    s.rect(-0.18f * s.size.x, s.hy() - lid, 0.18f * s.size.x, s.hy());
    s.fill();
    const float top = s.hy() - 2.6f * lid;
    s.local.insert(s.local.end(), {{-0.42f * s.size.x, top},
                                   {-0.32f * s.size.x, -s.hy()},
                                   {0.32f * s.size.x, -s.hy()},
                                   {0.42f * s.size.x, top}});
    s.fill();
}

// Two arrows side by side, one up and one down: the switch between push and pull.
void drawSwapArrows(Shape& s) {
    const float w = 0.42f * s.size.x;
    for (int side : {-1, 1}) {
        const float cx = side * 0.27f * s.size.x;
        const float dir = side < 0 ? 1.0f : -1.0f;
        const float shaft = 0.2f * w;
        s.local.insert(s.local.end(), {{cx, dir * s.hy()},
                                       {cx - dir * w * 0.5f, 0},
                                       {cx - dir * shaft, 0},
                                       {cx - dir * shaft, -dir * s.hy()},
                                       {cx + dir * shaft, -dir * s.hy()},
                                       {cx + dir * shaft, 0},
                                       {cx + dir * w * 0.5f, 0}});
        s.fill();
    }
}

void drawMissing(Shape& s) {
    s.color = kMissing.withAlpha(s.color.a);
    drawRect(s);
}

using ShapeFn = void (*)(Shape&);

struct NamedShape {
    std::string_view name;
    ShapeFn fn;
};

constexpr NamedShape kShapes[] = {
    {"hexagon", drawHexagon},
    {"hexagonFrame", drawHexagonFrame},
    {"circle", drawCircle},
    {"ring", drawRing},
    {"square", drawRect},
    {"rect", drawRect},
    {"roundedRect", drawRoundedRect},
    {"card", drawCard},
    {"arrow", drawArrow},
    {"chevron", drawChevron},
    {"triangle", drawTriangle},
    {"piece", drawPiece},
    {"arcArrowCW", drawArcArrowCW},
    {"arcArrowCCW", drawArcArrowCCW},
    {"dot", drawDot},
    {"cross", drawCross},
    {"bar", drawBar},
    {"fastForward", drawFastForward},
    {"stepForward", drawStepForward},
    {"tick", drawTick},
    {"padlock", drawPadlock},
    {"trash", drawTrash},
    {"swapArrows", drawSwapArrows},
    {"meter0", drawMeter<0>},
    {"meter1", drawMeter<1>},
    {"meter2", drawMeter<2>},
    {"meter3", drawMeter<3>},
    {"meter4", drawMeter<4>},
    {"meter5", drawMeter<5>},
    {"meter6", drawMeter<6>},
};
constexpr std::size_t kShapeCount = std::size(kShapes);

const std::array<std::string_view, kShapeCount>& names() {
    static const auto table = [] {
        std::array<std::string_view, kShapeCount> out{};
        for (std::size_t i = 0; i < kShapeCount; ++i) out[i] = kShapes[i].name;
        return out;
    }();
    return table;
}

ShapeFn shapeFor(std::string_view name) {
    static const auto byName = [] {
        std::unordered_map<std::string_view, ShapeFn> map;
        for (const NamedShape& shape : kShapes) map.emplace(shape.name, shape.fn);
        return map;
    }();
    const auto it = byName.find(name);
    return it != byName.end() ? it->second : drawMissing;
}

struct Scratch {
    std::vector<Vec2> local;
    std::vector<Vec2> pixels;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

std::uint8_t faded(std::uint8_t alpha, float opacity) {
    const float o = std::clamp(std::isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(alpha * o));
}

struct DrawItem {
    int layer;
    int order;
    std::uint64_t serial;
    std::uint32_t sequence;  // component order within the object
    std::uint32_t frame;     // the object's pixel frame, in the frames of this paint
    const GameObject* object;
    const Component* component;
};

// The object's frame in pixels.
PixelFrame pixelFrame(const GameObject& obj, const Camera& camera) {
    const float ppu = camera.pixelsPerUnit();
    const Vec3 o = obj.transformPoint({0, 0, 0});
    const Vec3 x = obj.transformPoint({1, 0, 0}) - o;
    const Vec3 y = obj.transformPoint({0, 1, 0}) - o;
    // Screen y runs down.
    return {camera.worldToScreen(o.xy()), {x.x * ppu, -x.y * ppu}, {y.x * ppu, -y.y * ppu}};
}

TextAlign textAlign(TextLabel::Align a) {
    switch (a) {
        case TextLabel::Align::Left:
            return TextAlign::Left;
        case TextLabel::Align::Right:
            return TextAlign::Right;
        case TextLabel::Align::Center:
            break;
    }
    return TextAlign::Center;
}

// Whether a shape of this pixel radius around that point can touch the screen. The scene holds
// every band at once and the camera shows one, so most of what there is lies off the screen;
// drawing it would cost as much as drawing what is seen.
bool mayShow(Vec2 centre, float radius, const Camera& camera) {
    // Soft edges and strokes on a shape's outline reach a little past its size.
    radius = radius * 1.1f + 2.0f;
    return centre.x + radius >= 0 && centre.y + radius >= 0 &&
           centre.x - radius <= static_cast<float>(camera.screenWidth) &&
           centre.y - radius <= static_cast<float>(camera.screenHeight);
}

void drawItem(const DrawItem& item, const PixelFrame& objectFrame, const Camera& camera,
              Canvas& canvas) {
    const GameObject& obj = *item.object;
    const bool notes = canvas.takesNotes();
    switch (item.component->drawKind()) {
        case Component::DrawKind::Sprite: {
            const auto* sprite = static_cast<const SpriteRenderer*>(item.component);
            PixelFrame frame = objectFrame;
            // Every sprite stays inside its size's box (a shape reaches at most its half size
            // from the centre along each axis of its frame).
            const float reach = 0.5f * (std::fabs(sprite->size.x) * length(frame.ex) +
                                        std::fabs(sprite->size.y) * length(frame.ey));
            if (!mayShow(frame.origin, reach, camera)) return;
            if (notes)
                canvas.note({DrawNote::Kind::Sprite, obj.name(), sprite->sprite,
                             sprite->layer.name(), sprite->order, frame.origin,
                             sprite->color.withAlpha(faded(sprite->color.a, sprite->opacity))});
            if (sprite->flipX) frame.ex = frame.ex * -1.0f;
            paintSprite(canvas, sprite->sprite, sprite->size, frame,
                        sprite->color.withAlpha(faded(sprite->color.a, sprite->opacity)));
            break;
        }
        case Component::DrawKind::Line: {
            const auto* line = static_cast<const LineRenderer*>(item.component);
            const PixelFrame& frame = objectFrame;
            const Vec2 a = frame.apply(line->points[0].xy()), b = frame.apply(line->points[1].xy());
            if (!mayShow((a + b) * 0.5f, 0.5f * length(b - a) + line->width * frame.scale(),
                         camera))
                return;
            if (notes)
                canvas.note({DrawNote::Kind::Line, obj.name(), "", line->layer.name(), line->order,
                             frame.origin,
                             line->color.withAlpha(faded(line->color.a, line->opacity))});
            const Vec2 ends[2] = {a, b};
            canvas.strokePolyline(ends, line->width * frame.scale(),
                                  line->color.withAlpha(faded(line->color.a, line->opacity)),
                                  false);
            break;
        }
        case Component::DrawKind::Text: {
            const auto* label = static_cast<const TextLabel*>(item.component);
            const PixelFrame& frame = objectFrame;
            // A glyph is never wider than its line is high, and aligned text runs one way from
            // its point at most its whole width.
            const float lineHeight = label->height * length(frame.ey);
            if (!mayShow(frame.origin, lineHeight * static_cast<float>(label->text.size() + 1),
                         camera))
                return;
            if (notes)
                canvas.note({DrawNote::Kind::Text, obj.name(), label->text, label->layer.name(),
                             label->order, frame.origin, label->color});
            canvas.drawText(label->text, frame.origin, lineHeight, label->color,
                            textAlign(label->align), std::clamp(label->opacity, 0.0f, 1.0f));
            break;
        }
        case Component::DrawKind::None:
            break;
    }
}

}  // namespace

std::span<const std::string_view> spriteNames() {
    return names();
}

void paintSprite(Canvas& canvas, std::string_view name, Vec2 size, const PixelFrame& frame,
                 Color color) {
    if (color.a == 0 || !(size.x > 0) || !(size.y > 0)) return;
    Scratch& sc = scratch();
    sc.local.clear();
    Shape shape{canvas, frame, size, color, sc.local, sc.pixels};
    shapeFor(name)(shape);
}

void paintScene(const Scene& scene, const Camera& camera, Canvas& canvas, Color background) {
    // What is drawn is the pose of now, whatever skipped runs left behind.
    scene.catchUpVisuals();
    canvas.clear(background);
    thread_local std::vector<DrawItem> items;
    // Each object's frame is worked out once, however many of its parts are drawn.
    thread_local std::vector<PixelFrame> frames;
    items.clear();
    frames.clear();
    for (const GameObject* obj : scene.objects()) {
        if (!obj->activeInHierarchy()) continue;
        std::uint32_t sequence = 0;
        const std::size_t itemsBefore = items.size();
        for (const Component* c : obj->components()) {
            ++sequence;
            if (!c->enabled()) continue;
            int layer = 0, order = 0;
            switch (c->drawKind()) {
                case Component::DrawKind::Sprite: {
                    const auto* s = static_cast<const SpriteRenderer*>(c);
                    if (faded(s->color.a, s->opacity) == 0) continue;
                    layer = s->layer.index(), order = s->order;
                    break;
                }
                case Component::DrawKind::Line: {
                    const auto* l = static_cast<const LineRenderer*>(c);
                    if (faded(l->color.a, l->opacity) == 0) continue;
                    layer = l->layer.index(), order = l->order;
                    break;
                }
                case Component::DrawKind::Text: {
                    const auto* t = static_cast<const TextLabel*>(c);
                    if (t->text.empty() || !(t->opacity > 0)) continue;
                    layer = t->layer.index(), order = t->order;
                    break;
                }
                case Component::DrawKind::None:
                    continue;
            }
            items.push_back({layer, order, obj->creationSerial(), sequence,
                             static_cast<std::uint32_t>(frames.size()), obj, c});
        }
        if (items.size() > itemsBefore) frames.push_back(pixelFrame(*obj, camera));
    }
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.sequence < b.sequence;
    });
    for (const DrawItem& item : items) drawItem(item, frames[item.frame], camera, canvas);
    canvas.flush();
}

}  // namespace hm
