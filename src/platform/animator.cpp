#include "platform/animator.hpp"

#include <cmath>
#include <functional>
#include <typeinfo>

#include "platform/game_object.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

void Animator::awake() {
    restPosition_ = gameObject().localPosition();
    restScale_ = gameObject().localScale();
    if (controller && !controller->states.empty()) enter(controller->entry);
}

void Animator::update() {
    const float dt = world().time().deltaTime();
    if (mayLag(dt)) {
        if (lagged_ == 0) {
            lagDt_ = dt;
            scene().laggingVisuals_.push_back(this);
        }
        ++lagged_;
        return;
    }
    evaluate(dt);
    if (!controller) return;
    // Most animators hold a still pose most of the time (highlights off, panels in place), and
    // a still pose does nothing until a parameter changes, which wakes it.
    if (isResting()) {
        sleepUpdates();
    } else if (holdsEndPose() && fadesAlone()) {
        // A state played to its end puts the same pose on every frame: that is nothing to do
        // until a parameter changes, or the object is moved from its pose, or gains something
        // drawn for the fade to reach; each of those wakes it.
        wakeOnChanges();
        sleepUpdates();
    }
}

// Whether this frame's update may be left for later: what it would do is add to the clock and
// put on the pose, and nothing but the picture could see the pose (no trigger area or watcher
// beneath it, no other behaviour on its object, no other animator's fade over the same parts),
// in a looping state with no events, where no transition is waiting.
bool Animator::mayLag(float dt) {
    if (!scene().visualsMayLag()) return false;
    if (lagged_ > 0) {
        // Already lagging, so all below held a frame ago. What could have changed since without
        // catching the pose up is a parameter, the controller, a watcher put beneath it, or
        // the frame's length; a change of structure or state catches it up first.
        if (dt == lagDt_ && !paramsChanged_ && checkedFor_ == controller.get() &&
            gameObject().onlyDrawnBeneath())
            return true;
        // The frames left behind are all of one length: a new time scale first catches them up.
        if (dt != lagDt_) catchUp();
    }
    if (!controller || state_ < 0 || paramsChanged_ || !transitionsChecked_ ||
        checkedFor_ != controller.get())
        return false;
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    if (!(s.duration > 0 && s.loop && s.events.empty())) return false;
    const GameObject& o = gameObject();
    if (o.behaviours().size() != 1 || !o.onlyDrawnBeneath()) return false;
    if (aloneVersion_ != scene().structureVersion()) {
        aloneVersion_ = scene().structureVersion();
        alone_ = fadesAlone();
    }
    return alone_;
}

void Animator::catchUpLagged() {
    const int frames = lagged_;
    lagged_ = 0;
    std::erase(scene().laggingVisuals_, this);
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    for (int k = 0; k < frames; ++k) advanceClock(s, lagDt_);
    applyPose();
}

void Animator::advanceClock(const AnimState& s, float dt) {
    clock_ += dt;
    if (s.duration > 0 && clock_ >= s.duration)
        clock_ = s.loop ? std::fmod(clock_, s.duration) : s.duration;
}

bool Animator::holdsEndPose() const {
    if (state_ < 0 || paramsChanged_ || !transitionsChecked_) return false;
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    return s.duration > 0 && !s.loop && clock_ >= s.duration;
}

// Whether this is the only animator whose fade reaches the parts it fades: one above or below
// it writes the same opacities, and which one wins depends on both running every frame.
namespace {
// By exact type (nothing derives from Animator), looking through behaviours only: asked of
// every object above and below an animator, of every kind, which would crowd the cast's memory.
bool animates(const GameObject& g) {
    for (const Behaviour* b : g.behaviours())
        if (typeid(*b) == typeid(Animator)) return true;
    return false;
}
}  // namespace

bool Animator::fadesAlone() const {
    for (const GameObject* g = gameObject().parent(); g; g = g->parent())
        if (animates(*g)) return false;
    std::vector<const GameObject*>& stack = fadeWalk_;
    stack.assign(gameObject().children().begin(), gameObject().children().end());
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (animates(*g)) return false;
        stack.insert(stack.end(), g->children().begin(), g->children().end());
    }
    return true;
}

void Animator::enter(int state) {
    state_ = state;
    clock_ = 0;
    transitionsChecked_ = false;
    applyPose();
}

void Animator::evaluate(float dt) {
    catchUp();
    if (!controller || controller->states.empty()) return;
    // A controller given after the object was created starts at its entry state.
    if (state_ < 0) enter(controller->entry);
    const bool still =
        state_ >= 0 && controller->states[static_cast<std::size_t>(state_)].duration <= 0;
    if (still && !paramsChanged_) return;  // a resting pose costs nothing per frame
    paramsChanged_ = false;
    if (!transitionsChecked_ || checkedFor_ != controller.get()) {
        bool taken = false;
        for (const auto& t : controller->transitions) {
            if (t.to == state_ || (t.from != -1 && t.from != state_)) continue;
            if (getInt(t.parameter) == t.value) {
                enter(t.to);
                taken = true;
                break;
            }
        }
        // After a transition the new state's own transitions are looked at next frame.
        transitionsChecked_ = !taken;
        checkedFor_ = controller.get();
    }
    if (state_ < 0 || state_ >= static_cast<int>(controller->states.size())) return;
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    const float before = clock_;
    clock_ += dt;
    const ObjectRef self = gameObject().ref();
    for (const auto& [at, message] : s.events) {
        if (before < at && clock_ >= at) {
            scene().send(self, message);
            if (!scene().get(self)) return;
        }
    }
    if (s.duration > 0 && clock_ >= s.duration)
        clock_ = s.loop ? std::fmod(clock_, s.duration) : s.duration;
    applyPose();
}

void Animator::applyPose() {
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    if (s.keys.empty()) return;
    AnimKey k = s.keys.front();
    for (std::size_t i = 1; i < s.keys.size(); ++i) {
        const AnimKey& a = s.keys[i - 1];
        const AnimKey& b = s.keys[i];
        if (clock_ >= b.time) {
            k = b;
            continue;
        }
        if (clock_ >= a.time) {
            const float f = b.time > a.time ? (clock_ - a.time) / (b.time - a.time) : 1.0f;
            k.offset = a.offset + (b.offset - a.offset) * f;
            k.scale = a.scale + (b.scale - a.scale) * f;
            k.opacity = a.opacity + (b.opacity - a.opacity) * f;
        }
        break;
    }
    GameObject& o = gameObject();
    o.setLocalPositionAndScale(restPosition_ + toVec3(k.offset),
                               {restScale_.x * k.scale, restScale_.y * k.scale, restScale_.z});
    // The fade reaches everything drawn beneath the object. Which components those are changes
    // only when the scene's structure does, so the list is kept until then.
    if (fadeVersion_ != scene().structureVersion()) {
        fadeVersion_ = scene().structureVersion();
        fadeSlots_.clear();
        collectFadeSlots(o);
    }
    fadeSlots_.fill(k.opacity);
}

bool Animator::isResting() const {
    if (!controller || controller->states.empty()) return true;
    return state_ >= 0 && controller->states[static_cast<std::size_t>(state_)].duration <= 0 &&
           !paramsChanged_;
}

namespace {
// Only a part with something beneath it to tell can hold an area: the others need no look.
bool anyAreaFrom(const GameObject& g) {
    if (g.onlyDrawnBeneath()) return false;
    if (!g.triggerAreas().empty()) return true;
    for (const GameObject* c : g.children())
        if (anyAreaFrom(*c)) return true;
    return false;
}
}  // namespace

bool Animator::subtreeHasAreas() const {
    if (areasVersion_ != scene().structureVersion()) {
        areasVersion_ = scene().structureVersion();
        subtreeHasAreas_ = anyAreaFrom(gameObject());
    }
    return subtreeHasAreas_;
}

// A purely visual animation may be skipped ahead: its clock runs on by the same additions, and
// its pose is applied once at the end. It vetoes when a transition or an event is due, or when
// what it moves could touch something.
int Animator::quietFrames(float dt, int limit) const {
    if (isResting()) return kAlwaysQuiet;
    if (state_ < 0 || paramsChanged_) return 0;
    for (const auto& t : controller->transitions) {
        if (t.to == state_ || (t.from != -1 && t.from != state_)) continue;
        if (getInt(t.parameter) == t.value) return 0;
    }
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    // A state that has played to its end and does not loop holds its last pose: its clock stays
    // at the end, no event is left to pass, and nothing it moves moves again, so even over
    // pieces that could touch something it may wait any number of frames (a panel that slid
    // back in after a run keeps that pose until its parameter changes).
    if (s.duration > 0 && !s.loop && clock_ >= s.duration) return limit;
    if (subtreeHasAreas()) return 0;
    // Only an event can end the wait early: without any, there is nothing to count.
    if (s.events.empty()) return limit;
    float clock = clock_;
    for (int k = 0; k < limit; ++k) {
        const float before = clock;
        clock += dt;
        for (const auto& e : s.events)
            if (before < e.first && clock >= e.first) return k;
        if (s.duration > 0 && clock >= s.duration)
            clock = s.loop ? std::fmod(clock, s.duration) : s.duration;
    }
    return limit;
}

void Animator::quietSteps(int frames, float dt) {
    catchUp();
    if (isResting()) return;
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    for (int k = 0; k < frames; ++k) advanceClock(s, dt);
}

void Animator::endQuiet() {
    if (!isResting()) applyPose();
}

void Animator::collectFadeSlots(GameObject& g) {
    for (Component* c : g.components())
        if (float* slot = c->opacitySlot()) fadeSlots_.push(slot);
    for (GameObject* child : g.children()) collectFadeSlots(*child);
}

}  // namespace hm
