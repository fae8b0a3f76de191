/*
 * Steps a world with scripted input at a fixed frame length. Events wait in a queue sorted by
 * frame; stepFrame applies those that are due, steps the world, then clears the input edges.
 * stepFrames and runUntil both go through stepFrame, so that order holds for them too.
 */
#include "platform/headless/headless_runner.hpp"

#include <algorithm>

#include "platform/world.hpp"

namespace hm {

void HeadlessRunner::add(PointerEvent event) {
    // After every event of the same frame, so that a script's order within a frame is kept.
    const auto at =
        std::upper_bound(events_.begin(), events_.end(), event.frame,
                         [](long long frame, const PointerEvent& e) { return frame < e.frame; });
    // applyDueEvents stops at the first event that lies in the future, so an unsorted queue would
    // hold back events that are due.
    events_.insert(at, event);
}

void HeadlessRunner::add(const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) add(e);
}

void HeadlessRunner::tap(long long frame, Vec2 screen) {
    add({frame, PointerEvent::Kind::Down, screen});
    add({frame + 1, PointerEvent::Kind::Up, screen});
}

void HeadlessRunner::applyDueEvents() {
    Input& in = world_->input();
    const long long now = world_->frameCount();
    std::size_t used = 0;
    for (; used < events_.size() && events_[used].frame <= now; ++used) {
        const PointerEvent& e = events_[used];
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                in.pointerWentDown = true;
                in.pointerIsDown = true;
                in.pointerScreen = e.screen;
                break;
            case PointerEvent::Kind::Move:
                in.pointerScreen = e.screen;
                break;
            case PointerEvent::Kind::Up:
                // If Down and Up fall due in the same pass, both edges are set but pointerIsDown
                // ends false.
                in.pointerWentUp = true;
                in.pointerIsDown = false;
                in.pointerScreen = e.screen;
                break;
            case PointerEvent::Kind::Return:
                in.returnWentDown = true;
                break;
        }
    }
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(used));
}

void HeadlessRunner::stepFrame() {
    // Events go in before the step because they are matched against the frame count as it stands
    // before stepping.
    applyDueEvents();
    world_->step(kFrameSeconds);
    // Cleared only after the step, so the world sees an edge during exactly one step.
    world_->input().clearEdges();
}

void HeadlessRunner::stepFrames(int n) {
    for (int i = 0; i < n; ++i) stepFrame();
}

bool HeadlessRunner::runUntil(const std::function<bool()>& predicate, int maxFrames) {
    // Checked before stepping, so a predicate that already holds costs no frame, even with
    // maxFrames 0.
    if (predicate()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        stepFrame();
        if (predicate()) return true;
    }
    return false;
}

}  // namespace hm
