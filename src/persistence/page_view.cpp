#include "persistence/page_view.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "persistence/current_page.hpp"
#include "platform/message_table.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
// A release turns the page when the finger went a fifth of a page, or flicked faster than this
// (world units a second) over at least half a unit.
constexpr float kTurnFraction = 0.2f;
constexpr float kFlickSpeed = 9.0f;
constexpr float kFlickDistance = 0.5f;
// The glide closes this share of the remaining way each second (exponential approach).
constexpr float kGlideRate = 12.0f;
}  // namespace

const MessageTable* PageView::messages() const {
    static const MessageTable table = MessageTable::of<PageView>({
        {"GlideTo", &PageView::GlideTo},
    });
    return &table;
}

namespace {
CurrentPage* currentPageRecord(Scene& scene) {
    GameObject* o = scene.findWithTag(kTagCurrentPage);
    return o ? o->get<CurrentPage>() : nullptr;
}
}  // namespace

void PageView::start() {
    const CurrentPage* record = currentPageRecord(scene());
    page_ = std::clamp(record ? record->currentPage : 0, 0, std::max(pageCount - 1, 0));
    placeContent(restX());
    lightMarkers();
}

float PageView::contentX() const {
    GameObject* c = scene().get(content);
    return c ? c->localPosition().x : 0;
}

void PageView::placeContent(float x) {
    if (GameObject* c = scene().get(content)) {
        Vec3 p = c->localPosition();
        p.x = x;
        c->setLocalPosition(p);
    }
}

void PageView::lightMarkers() {
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (GameObject* m = scene().get(markers[i]))
            if (GameObject* lit = m->findDescendant("lit"))
                lit->setActive(static_cast<int>(i) == page_);
}

bool PageView::inputOn() const {
    const Behaviour* g = gate.get();
    return !g || g->enabled();
}

void PageView::GlideTo(int page) {
    page = std::clamp(page, 0, std::max(pageCount - 1, 0));
    const bool changed = page != page_;
    page_ = page;
    if (CurrentPage* record = currentPageRecord(scene())) record->currentPage = page_;
    if (changed) requestSound(world(), "PartChangePlay");
    lightMarkers();
}

void PageView::showPage(int page) {
    page_ = std::clamp(page, 0, std::max(pageCount - 1, 0));
    if (CurrentPage* record = currentPageRecord(scene())) record->currentPage = page_;
    placeContent(restX());
    lightMarkers();
}

void PageView::update() {
    Input& in = world().input();
    const float dt = world().time().unscaledDeltaTime();
    // The finger is followed in world units (what the eye sees move); the pages and the swipe
    // band are in this view's own units, which the UI scale makes larger or smaller.
    const Vec2 p = world().camera().screenToWorld(in.pointerScreen);
    const GameObject& self = gameObject();
    const Vec2 scale = self.lossyScale();
    const float sx = std::abs(scale.x) > 1e-6f ? scale.x : 1.0f;
    const float sy = std::abs(scale.y) > 1e-6f ? scale.y : 1.0f;
    const float localY = (p.y - self.position().y) / sy;
    if (in.pointerWentDown && inputOn() && localY >= areaBottom && localY <= areaTop) {
        dragging_ = true;
        pressX_ = lastX_ = p.x;
        pressContentX_ = contentX();
        velocity_ = 0;
    }
    if (dragging_ && (in.pointerIsDown || in.pointerWentUp)) {
        // The speed of a flick is the finger's while it is down: the release comes a frame
        // after the last move and would read as a stop.
        if (dt > 0 && in.pointerIsDown) velocity_ = (p.x - lastX_) / dt;
        lastX_ = p.x;
        placeContent(pressContentX_ + (p.x - pressX_) / sx);
    }
    if (dragging_ && (in.pointerWentUp || !in.pointerIsDown)) {
        dragging_ = false;
        const float moved = p.x - pressX_;
        // Where the pages are now decides the nearest page; the swipe may push one further. A
        // fifth of a page is a fifth of the page as drawn; a flick is the finger's own speed.
        int target = static_cast<int>(std::lround(-contentX() / pageWidth));
        const bool far = std::abs(moved) >= kTurnFraction * pageWidth * std::abs(sx);
        const bool flick = std::abs(velocity_) >= kFlickSpeed && std::abs(moved) >= kFlickDistance;
        if ((far || flick) && target == page_) target += moved < 0 ? 1 : -1;
        GlideTo(target);
    }
    if (!dragging_) {
        const float x = contentX();
        const float goal = restX();
        if (x != goal) {
            const float k = std::min(1.0f, dt * kGlideRate);
            const float next = x + (goal - x) * k;
            placeContent(std::abs(goal - next) < 0.002f ? goal : next);
        }
    }
}

int PageView::quietFrames(float, int) const {
    if (dragging_ || contentX() != restX()) return 0;
    return world().input().pointerIdle() ? kAlwaysQuiet : 0;
}

}  // namespace hm
