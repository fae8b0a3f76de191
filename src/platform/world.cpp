#include "platform/world.hpp"

#include <atomic>

#include "platform/audio_device.hpp"
#include "platform/game_object.hpp"

namespace hm {

World::World() : scene_(std::make_unique<Scene>(*this)) {}

World::~World() {
    scene_.reset();
}

std::size_t World::newStateSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void World::step(float frameSeconds) {
    time_.beginFrame(frameSeconds);
    // What other threads handed over since the last frame, before anything of this frame runs.
    mainThread_.drain();
    if (audio_) audio_->beginFrame(time_.frameCount(), frameSeconds);
    // Removal waits for the end of the frame, so the areas stay valid while handlers run; a
    // handler that switches an area or object off cancels that pair's later notifications.
    auto live = [](TriggerArea* t) { return t->enabled() && t->gameObject().activeInHierarchy(); };
    for (auto [a, b] : physics_.step()) {
        for (GameObject* self : {&a->gameObject(), &b->gameObject()}) {
            GameObject& other = self == &a->gameObject() ? b->gameObject() : a->gameObject();
            for (std::size_t i = 0; i < self->behaviours().size(); ++i) {
                if (!live(a) || !live(b)) break;
                self->behaviours()[i]->onTriggerEnter(other);
            }
        }
    }
    scene_->runStarts();
    scene_->runUpdates();
    scene_->removeDestroyed();
}

int World::fastForward(float frameSeconds, int maxFrames) {
    if (maxFrames <= 0) return 0;
    const int n = scene_->quietFrames(frameSeconds * time_.timeScale(), maxFrames);
    if (n > 0) scene_->skipQuiet(n, frameSeconds);
    return n;
}

}  // namespace hm
