#include "presentation/look.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "presentation/screen_fit.hpp"

namespace hm {

void LookPart::apply(bool colourBlindLook) {
    auto* sprite = gameObject().get<SpriteRenderer>();
    if (!sprite) return;
    if (show == Show::ColourBlindOnly) {
        sprite->color = colourBlind;
        sprite->setEnabled(colourBlindLook);
        return;
    }
    sprite->color = colourBlindLook ? colourBlind : standard;
}

bool colourBlindLook(World& world) {
    return world.state<LookState>().colourBlind;
}

void setColourBlindLook(World& world, bool on) {
    world.state<LookState>().colourBlind = on;
    for (GameObject* obj : world.scene().objects())
        for (LookPart* part : obj->getAll<LookPart>()) part->apply(on);
}

int validUiScale(long long percent) {
    const long long clamped = std::clamp<long long>(percent, kUiScaleMin, kUiScaleMax);
    const long long steps = (clamped - kUiScaleMin + kUiScaleStep / 2) / kUiScaleStep;
    return static_cast<int>(kUiScaleMin + steps * kUiScaleStep);
}

namespace {

// Half the view's width and height, less a little room at the screen's edge, so that a control
// is never cut by it.
Vec2 viewHalf(const Camera& camera) {
    constexpr float kMargin = 0.97f;
    return {camera.halfHeight * kMargin * static_cast<float>(camera.screenWidth) /
                static_cast<float>(std::max(camera.screenHeight, 1)),
            camera.halfHeight * kMargin};
}

}  // namespace

Vec2 keptInView(Vec2 home, Vec2 viewCentre, Vec2 halfExtent, const Camera& camera) {
    const Vec2 half = viewHalf(camera);
    auto axis = [](float at, float centre, float room, float extent) {
        const float slack = std::max(room - extent, 0.0f);
        return std::clamp(at, centre - slack, centre + slack);
    };
    return {axis(home.x, viewCentre.x, half.x, halfExtent.x),
            axis(home.y, viewCentre.y, half.y, halfExtent.y)};
}

float fittedUiScale(float wanted, Vec2 centre, Vec2 viewCentre, Vec2 halfExtent,
                    const Camera& camera) {
    const float viewHalfW = viewHalf(camera).x, viewHalfH = viewHalf(camera).y;
    float fit = wanted;
    if (halfExtent.x > 0)
        fit = std::min(fit, (viewHalfW - std::fabs(centre.x - viewCentre.x)) / halfExtent.x);
    if (halfExtent.y > 0)
        fit = std::min(fit, (viewHalfH - std::fabs(centre.y - viewCentre.y)) / halfExtent.y);
    // Never down to nothing: a view too small for the window still shows it at a tenth.
    return std::max(fit, 0.1f);
}

void UiScaled::apply() {
    GameObject& o = gameObject();
    World& w = world();
    const int percent = uiScale(w);
    const Camera& camera = w.camera();
    // Every frame in every run: most frames change nothing this reads, and then it would only
    // write the scale and place it left last time.
    const Seen now{percent,      camera.halfHeight, camera.screenWidth, camera.screenHeight,
                   halfExtent,   viewCentre,        centredOnView,      mayMove,
                   o.position(), o.localScale()};
    if (seenValid_ && now == seen_) return;
    const float wanted = static_cast<float>(percent) / 100.0f;
    if (mayMove && !centredOnView) {
        if (!homeKnown_) home_ = o.position(), homeKnown_ = true;
        // As large as the view holds anywhere in it, then moved in as far as that takes.
        const float s = fittedUiScale(wanted, viewCentre, viewCentre, halfExtent, camera);
        if (o.localScale().x != s) o.setLocalScale({s, s, 1});
        const Vec2 at = keptInView(home_.xy(), viewCentre, halfExtent * s, camera);
        if (o.position().xy() != at) o.setPosition({at.x, at.y, home_.z});
    } else {
        const Vec2 at = o.position().xy();
        const float s =
            fittedUiScale(wanted, at, centredOnView ? at : viewCentre, halfExtent, camera);
        if (o.localScale().x != s) o.setLocalScale({s, s, 1});
    }
    seen_ = now;
    seen_.position = o.position();
    seen_.scale = o.localScale();
    seenValid_ = true;
}

namespace {

Area placed(const Area& a, const BandPlacement& p) {
    return {p.offset + a.min * p.scale, p.offset + a.max * p.scale};
}

bool overlaps(const Area& a, const Area& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool within(const Area& a, const Area& box) {
    return a.min.x >= box.min.x && a.max.x <= box.max.x && a.min.y >= box.min.y &&
           a.max.y <= box.max.y;
}

}  // namespace

BandPlacement placeBandGroup(const BandGroup& g, float wanted, const Camera& camera) {
    auto inPlace = [&](float s) { return BandPlacement{s, g.pivot * (1.0f - s)}; };
    if (wanted <= 1.0f) return inPlace(wanted);
    const Vec2 half = viewHalf(camera);
    const Area view{g.viewCentre - half, g.viewCentre + half};
    constexpr float kGap = 0.25f;
    const bool beside = g.besideWidth > 0 && g.boardLeft - kGap - view.min.x >= g.besideWidth;
    const Area& keepClear = beside ? g.keepClearBeside : g.keepClear;
    // In place: the largest scale (found by halving, growth being steady) that still holds.
    auto holds = [&](float s) {
        const Area a = placed(g.extent, inPlace(s));
        return within(a, view) && !overlaps(a, keepClear);
    };
    float lo = 1.0f, hi = wanted;
    if (holds(hi)) {
        lo = hi;
    } else {
        for (int i = 0; i < 24; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (holds(mid) ? lo : hi) = mid;
        }
    }
    BandPlacement best = inPlace(lo);
    if (g.side == 0) return best;
    // Beside the board, when the view has room there: a gap from the free area's edge.
    const Area box = g.side < 0
                         ? Area{{view.min.x, g.sideBottom}, {g.keepClear.min.x - kGap, g.sideTop}}
                         : Area{{g.keepClear.max.x + kGap, g.sideBottom}, {view.max.x, g.sideTop}};
    const Vec2 size = g.extent.max - g.extent.min;
    const Vec2 room = box.max - box.min;
    if (room.x <= 0 || room.y <= 0 || size.x <= 0 || size.y <= 0) return best;
    const float s = std::min({wanted, room.x / size.x, room.y / size.y});
    if (s <= best.scale) return best;
    // Against the board's edge, in the middle of its box's height.
    const float x = g.side < 0 ? box.max.x - g.extent.max.x * s : box.min.x - g.extent.min.x * s;
    const float y = (box.min.y + box.max.y) * 0.5f - (g.extent.min.y + g.extent.max.y) * 0.5f * s;
    return {s, {x, y}};
}

void BandScaled::apply() {
    GameObject& o = gameObject();
    if (!homeKnown_) {
        home_ = o.localPosition();
        homeScale_ = o.localScale().xy();
        homeKnown_ = true;
    }
    World& w = world();
    const int percent = uiScale(w);
    const Camera& camera = w.camera();
    const float parentY = slideOut != 0 && o.parent() ? o.parent()->localPosition().y : 0.0f;
    // As UiScaled: unchanged inputs would give the place and scale already written. The stack
    // is laid out from the same scale and screen, so it is covered by them too.
    const Seen now{percent,  camera.halfHeight, camera.screenWidth, camera.screenHeight,
                   slideOut, parentY,           o.localPosition(),  o.localScale(),
                   group};
    if (seenValid_ && now == seen_) return;
    const BandStack& stack = bandStack(w);
    const BandPlacement* stacked =
        stack.on && group.stack.part != 0 ? stack.placement(group.stack.part) : nullptr;
    const BandPlacement p =
        stacked ? *stacked : placeBandGroup(group, static_cast<float>(percent) / 100.0f, camera);
    Vec2 at = p.offset + home_.xy() * p.scale;
    if (const GameObject* slider = o.parent(); slideOut != 0 && slider) {
        // Slid out, the grown group ends where it would end at 100% (wholly out of view), or
        // under the stack's view when that reaches lower.
        const float out = std::clamp(slider->localPosition().y / slideOut, 0.0f, 1.0f);
        const Area& extent = stacked ? group.stack.extent : group.extent;
        const float grownTop = p.offset.y + extent.max.y * p.scale;
        float endTop = extent.max.y + slideOut;
        if (stacked) endTop = std::min(endTop, stack.viewBottom - 0.01f);
        at.y += out * (endTop - slideOut - grownTop);
    }
    const Vec3 pos{at.x, at.y, home_.z};
    if (o.localPosition() != pos) o.setLocalPosition(pos);
    const Vec3 scale{homeScale_.x * p.scale, homeScale_.y * p.scale, 1};
    if (o.localScale() != scale) o.setLocalScale(scale);
    seen_ = now;
    seen_.position = o.localPosition();
    seen_.scale = o.localScale();
    seenValid_ = true;
}

const BandPlacement* BandStack::placement(int part) const {
    for (const auto& [id, p] : parts)
        if (id == part) return &p;
    return nullptr;
}

namespace {

// Spaces of the stack on screen at 100%, grown with the controls: between rows and lines,
// between parts side by side, and between the board's free area and its nearest line.
constexpr float kRowGap = 0.15f;
constexpr float kPartGap = 0.3f;
constexpr float kBoardGap = 0.2f;
// How far the board's view zooms out for the controls to grow (see stackBand).
constexpr float kBoardGivesWay = 0.75f;
// The scales tried, from the wanted one down.
constexpr float kScaleStep = 0.01f;

float areaWidth(const Area& a) {
    return a.max.x - a.min.x;
}
float areaHeight(const Area& a) {
    return a.max.y - a.min.y;
}
Area unite(const Area& a, const Area& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// One panel's parts in one line, and how they stand at a scale: side by side as at 100% (one
// block, as large as the view's width lets it) or broken into rows.
struct PanelStack {
    std::vector<const BandGroup*> parts;
    Area block{};
    bool broken = false;
    float wholeScale = 1;
    std::map<int, std::vector<const BandGroup*>> rows;
    std::map<int, float> rowScale;
    float height = 0;    // on screen, at 100% of the view
    float scaleSum = 0;  // of its parts' scales

    void arrange(float g, float viewWidth) {
        if (!broken) {
            wholeScale = std::min(g, viewWidth / areaWidth(block));
            height = areaHeight(block) * wholeScale;
            scaleSum = wholeScale * static_cast<float>(parts.size());
            return;
        }
        height = scaleSum = 0;
        for (auto& [row, inRow] : rows) {
            float w = kPartGap * static_cast<float>(inRow.size() - 1), h = 0;
            for (const BandGroup* p : inRow) w += areaWidth(p->stack.extent);
            for (const BandGroup* p : inRow) h = std::max(h, areaHeight(p->stack.extent));
            const float s = std::min(g, viewWidth / w);
            rowScale[row] = s;
            height += h * s;
            scaleSum += s * static_cast<float>(inRow.size());
        }
        height += kRowGap * g * static_cast<float>(rows.size() - 1);
    }
};

struct LineStack {
    int line = 0;
    std::vector<PanelStack> panels;
    float height = 0;
};

}  // namespace

BandStack stackBand(const std::vector<BandGroup>& parts, Area free, Vec2 centre, float wanted,
                    int screenWidth, int screenHeight) {
    BandStack off;
    off.centre = centre;
    if (wanted <= 1.0f || screenWidth <= 0 || screenHeight <= 0 || parts.empty()) return off;
    constexpr float kMargin = 0.97f;
    const float base = fitHalfHeight(screenWidth, screenHeight);
    const float viewWidth =
        2 * base * kMargin * static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    const float viewHeight = 2 * base * kMargin;
    // A view with room beside the board grows the controls there instead.
    float besideWidth = 0;
    for (const BandGroup& p : parts) besideWidth = std::max(besideWidth, p.besideWidth);
    constexpr float kSideGap = 0.25f;
    if (free.min.x - kSideGap - (centre.x - viewWidth * 0.5f) >= besideWidth) return off;

    std::map<int, LineStack> lines;
    for (const BandGroup& p : parts) {
        if (p.stack.part == 0) continue;
        LineStack& line = lines[p.stack.line];
        line.line = p.stack.line;
        auto panel = std::find_if(line.panels.begin(), line.panels.end(), [&](const PanelStack& s) {
            return s.parts.front()->stack.panel == p.stack.panel;
        });
        if (panel == line.panels.end()) {
            line.panels.push_back({});
            panel = line.panels.end() - 1;
            panel->block = p.stack.extent;
        }
        panel->parts.push_back(&p);
        panel->block = unite(panel->block, p.stack.extent);
        panel->rows[p.stack.row].push_back(&p);
    }
    // Lines outward from the board: above it 1, 2, ..., below it -1, -2, ... The panels of a
    // line break together, so that the play and the module panel look alike.
    float partCount = 0;
    for (const auto& [n, line] : lines)
        for (const PanelStack& panel : line.panels)
            partCount += static_cast<float>(panel.parts.size());
    auto arrange = [&](unsigned brokenLines, float g, float& above, float& below) {
        above = below = kBoardGap;
        float sum = 0;
        unsigned bit = 1;
        for (auto& [n, line] : lines) {
            line.height = 0;
            for (PanelStack& panel : line.panels) {
                panel.broken = (brokenLines & bit) != 0;
                panel.arrange(g, viewWidth);
                line.height = std::max(line.height, panel.height);
                sum += panel.scaleSum;
            }
            (n > 0 ? above : below) += line.height + kRowGap * g;
            bit <<= 1;
        }
        return sum / partCount;
    };
    // Which lines break, and how far the controls grow: of every choice, the largest scale that
    // keeps the board's share, and of those choices the one whose parts grow most on average (a
    // line kept whole grows only as far as the view's width lets it).
    const float freeHeight = areaHeight(free);
    // The board gives way less than the controls are asked to grow: it keeps at least
    // wanted^-kBoardGivesWay of its size on screen, 59% at 200%, 74% at 150%.
    const float maxZoom = std::pow(wanted, kBoardGivesWay);
    struct Choice {
        unsigned broken = 0;
        float g = 0, zoom = 1, mean = 0;
    } best;
    const unsigned choices = 1u << std::min<std::size_t>(lines.size(), 8);
    for (unsigned broken = 0; broken < choices; ++broken)
        for (float g = wanted; g > 1.0f + 1e-4f; g -= kScaleStep) {
            float above = 0, below = 0;
            const float mean = arrange(broken, g, above, below);
            const float room = viewHeight - above - below;
            if (room <= 0) continue;
            const float zoom = std::max(1.0f, freeHeight / room);
            if (zoom > maxZoom) continue;
            if (mean > best.mean + 1e-4f || (mean > best.mean - 1e-4f && zoom < best.zoom))
                best = {broken, g, zoom, mean};
            break;
        }
    if (best.mean <= 1.0f + 1e-4f) return off;
    const float g = best.g, zoom = best.zoom;
    float above = 0, below = 0;
    arrange(best.broken, g, above, below);

    BandStack stack;
    stack.on = true;
    stack.scale = best.mean;
    stack.zoom = zoom;
    const float top = free.max.y + above * zoom, bottom = free.min.y - below * zoom;
    stack.centre = {centre.x, (top + bottom) * 0.5f};
    stack.viewBottom = stack.centre.y - base * zoom;
    const float viewLeft = centre.x - viewWidth * 0.5f * zoom;
    const float viewRight = centre.x + viewWidth * 0.5f * zoom;
    // Each line's board side: its rows go outward from there.
    float upFrom = free.max.y + kBoardGap * zoom, downFrom = free.min.y - kBoardGap * zoom;
    auto place = [&](const LineStack& line, float edge, float outward) {
        for (const PanelStack& panel : line.panels) {
            if (!panel.broken) {
                const float s = panel.wholeScale * zoom;
                const float edgeOfBlock = outward > 0 ? panel.block.min.y : panel.block.max.y;
                const BandPlacement p{
                    s,
                    {centre.x - (panel.block.min.x + panel.block.max.x) * 0.5f * s,
                     edge - edgeOfBlock * s}};
                for (const BandGroup* part : panel.parts)
                    stack.parts.push_back({part->stack.part, p});
                continue;
            }
            float y = edge;
            for (const auto& [row, inRow] : panel.rows) {
                const float rs = panel.rowScale.at(row), s = rs * zoom;
                float h = 0, w = kPartGap * static_cast<float>(inRow.size() - 1);
                for (const BandGroup* p : inRow) h = std::max(h, areaHeight(p->stack.extent));
                for (const BandGroup* p : inRow)
                    if (p->stack.align == 0)
                        w += areaWidth(p->stack.extent);
                    else
                        w -= kPartGap;
                const float mid = y + outward * h * s * 0.5f;
                float x = centre.x - std::max(w, 0.0f) * s * 0.5f;
                for (const BandGroup* p : inRow) {
                    const Area& e = p->stack.extent;
                    float left = x;
                    if (p->stack.align < 0) left = viewLeft;
                    if (p->stack.align > 0) left = viewRight - areaWidth(e) * s;
                    if (p->stack.align == 0) x += (areaWidth(e) + kPartGap) * s;
                    stack.parts.push_back(
                        {p->stack.part,
                         {s, {left - e.min.x * s, mid - (e.min.y + e.max.y) * 0.5f * s}}});
                }
                y += outward * (h * s + kRowGap * g * zoom);
            }
        }
    };
    for (const auto& [n, line] : lines)
        if (n > 0) {
            place(line, upFrom, 1);
            upFrom += (line.height + kRowGap * g) * zoom;
        }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->first < 0) {
            place(it->second, downFrom, -1);
            downFrom -= (it->second.height + kRowGap * g) * zoom;
        }
    return stack;
}

const BandStack& bandStack(World& world) {
    BandStackState& st = world.state<BandStackState>();
    const Camera& cam = world.camera();
    const int scale = uiScale(world);
    if (st.forScale != scale || st.forWidth != cam.screenWidth ||
        st.forHeight != cam.screenHeight) {
        st.stack = stackBand(st.parts, st.free, st.centre, static_cast<float>(scale) / 100.0f,
                             cam.screenWidth, cam.screenHeight);
        st.forScale = scale;
        st.forWidth = cam.screenWidth;
        st.forHeight = cam.screenHeight;
    }
    return st.stack;
}

// How far from its band's centre the camera may look and still be in that band: the bands
// stand 30 units apart, and the game band's stack moves the view by a few units at most.
constexpr float kBandReach = 12.0f;

void fitBandView(World& world) {
    BandStackState& st = world.state<BandStackState>();
    if (st.parts.empty()) return;
    Camera& cam = world.camera();
    const bool inBand = std::fabs(cam.position.y - st.centre.y) < kBandReach;
    const BandStack& stack = bandStack(world);
    if (inBand && stack.on) {
        cam.halfHeight = fitHalfHeight(cam.screenWidth, cam.screenHeight) * stack.zoom;
        cam.position = {stack.centre.x, stack.centre.y, cam.position.z};
        st.zoomed = true;
    } else if (st.zoomed) {
        cam.halfHeight = fitHalfHeight(cam.screenWidth, cam.screenHeight);
        if (inBand) cam.position = {st.centre.x, st.centre.y, cam.position.z};
        st.zoomed = false;
    }
}

void setUiScale(World& world, int percent) {
    world.state<LookState>().uiScale = validUiScale(percent);
    for (GameObject* obj : world.scene().objects())
        if (obj->activeInHierarchy()) {
            for (UiScaled* part : obj->getAll<UiScaled>()) part->apply();
            for (BandScaled* part : obj->getAll<BandScaled>()) part->apply();
        }
}

}  // namespace hm
