/*
 * Feeds scripted pointer and key events into a world's input and, when a canvas is set, paints the
 * scene at the end of a frame. The add family fills a queue sorted by frame, and readInput takes
 * the due events off its front. stepFrames and runUntil advance frame by frame, while fastForward
 * skips idle frames up to the next event.
 */
#include "platform/headless/headless_host.hpp"

#include <algorithm>

#include "platform/painter.hpp"
#include "platform/world.hpp"

namespace hm {

void HeadlessHost::add(PointerEvent event) {
    // After every event of the same frame, so that a script's order within a frame is kept.
    const auto at =
        std::upper_bound(events_.begin(), events_.end(), event.frame,
                         [](long long frame, const PointerEvent& e) { return frame < e.frame; });
    // readInput and fastForward look only at the front of events_, so every insertion has to keep
    // it sorted by frame.
    events_.insert(at, event);
}

void HeadlessHost::add(const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) add(e);
}

void HeadlessHost::tap(long long frame, Vec2 screen) {
    add({frame, PointerEvent::Kind::Down, screen});
    add({frame + 1, PointerEvent::Kind::Up, screen});
}

void HeadlessHost::tapWorld(long long frame, Vec2 at) {
    // The point stays in world units until readInput applies it, so Down and Up are each converted
    // with the camera as it stands on their own frame.
    add({frame, PointerEvent::Kind::Down, at, true});
    add({frame + 1, PointerEvent::Kind::Up, at, true});
}

void HeadlessHost::key(long long frame, Key k, KeyMods mods) {
    PointerEvent e;
    e.frame = frame;
    e.kind = PointerEvent::Kind::Key;
    e.key = k;
    e.mods = mods;
    add(e);
}

bool HeadlessHost::readInput() {
    Input& in = world().input();
    const long long now = world().frameCount();
    std::size_t used = 0;
    // Using <= also picks up events whose frame has passed. With frames 3, 3, 7 queued and now at
    // 3, used ends at 2 and the event for 7 stays.
    for (; used < events_.size() && events_[used].frame <= now; ++used) {
        const PointerEvent& e = events_[used];
        const Vec2 screen = e.inWorld ? world().camera().worldToScreen(e.point) : e.point;
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                in.pointerWentDown = true;
                in.pointerIsDown = true;
                in.pointerScreen = screen;
                break;
            case PointerEvent::Kind::Move:
                in.pointerScreen = screen;
                break;
            case PointerEvent::Kind::Up:
                in.pointerWentUp = true;
                in.pointerIsDown = false;
                in.pointerScreen = screen;
                break;
            case PointerEvent::Kind::Return:
                in.pressKey(Key::Return, {});
                break;
            case PointerEvent::Kind::Key:
                in.pressKey(e.key, e.mods);
                in.mods = e.mods;
                break;
        }
    }
    // Applied events leave the queue, so each takes effect once and pending() counts the rest.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

void HeadlessHost::endFrame() {
    if (!canvas_) return;
    Camera& cam = world().camera();
    // The camera takes its size from the canvas before each paint, so a canvas of another size is
    // picked up at the next one.
    cam.screenWidth = canvas_->width();
    cam.screenHeight = canvas_->height();
    paintScene(world().scene(), cam, *canvas_, background_);
}

int HeadlessHost::fastForward(int maxFrames) {
    if (canvas_) return 0;
    // The limit is the distance to the first event: with one at frame 100, the world at 40 and
    // maxFrames 200, at most 60 frames are skipped.
    if (!events_.empty())
        maxFrames = static_cast<int>(
            std::min<long long>(maxFrames, events_.front().frame - world().frameCount()));
    return world().fastForward(kFrameSeconds, maxFrames);
}

void HeadlessHost::stepFrames(int n) {
    for (int i = 0; i < n; ++i) step();
}

bool HeadlessHost::runUntil(const std::function<bool()>& predicate, int maxFrames) {
    if (predicate()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        step();
        if (predicate()) return true;
    }
    return false;
}

}  // namespace hm
