#include "platform/scene.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <unordered_set>

#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

// Refs gathered before any of them is sent to: most lists are short and stay on the stack, so
// a message to a tag allocates nothing; a longer one goes on in a vector.
class RefBatch {
  public:
    void push(ObjectRef r) {
        if (count_ < fixed_.size())
            fixed_[count_++] = {r.index, r.generation};
        else
            more_.push_back(r);
    }
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t i = 0; i < count_; ++i)
            f(ObjectRef{fixed_[i].index, fixed_[i].generation});
        for (ObjectRef r : more_) f(r);
    }

  private:
    // Left unset: only the first count_ are read, and most sends reach a few objects.
    struct Raw {
        std::uint32_t index, generation;
    };
    std::array<Raw, 32> fixed_;
    std::size_t count_ = 0;
    std::vector<ObjectRef> more_;
};

}  // namespace

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    onEnabledChanged();
}

bool Behaviour::answers(NameId message) const {
    const MessageTable* t = table();
    return t && t->answers(message);
}

void Behaviour::onEnabledChanged() {
    scene().behaviourEnabledChanged(*this);
}

void Behaviour::sleepUpdates() {
    scene().sleepUpdater(*this);
}

void Behaviour::wakeUpdates() {
    scene().wakeUpdater(*this);
}

void Behaviour::wakeOnChanges() {
    scene().watchChanges(*this);
}

Scene::Scene(World& world) : world_(&world) {
    slots_.emplace_back();
}

Scene::~Scene() {
    // Tear down without callbacks into game code: the world is going away.
    for (auto& s : slots_) {
        if (!s.obj) continue;
        for (auto* a : s.obj->areas_)
            if (a->isLive()) world_->physics().remove(*a);
    }
    slots_.clear();
}

GameObject& Scene::createObject(std::string_view name, GameObject* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    const ObjectRef ref{index, slot.generation};
    if (spares_.empty()) {
        slot.obj.reset(new GameObject(*this, componentStore_, ref, nextSerial_++, name));
    } else {
        // A removed object's storage, made over as a new object: everything about it is what
        // the constructor gives, only its lists keep the room they had.
        slot.obj = std::move(spares_.back());
        spares_.pop_back();
        slot.obj->remakeAs(*this, componentStore_, ref, nextSerial_++, name);
    }
    GameObject* obj = slot.obj.get();
    order_.push_back(obj);
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        obj->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    pendingLive_.push_back(obj);
    structureChanged();
    // Put under an object on its way out (even by that object's own onDisable or onDestroy, in
    // the middle of its removal): it goes with it, in the same removal.
    if (parent && parent->destroyMark_ != 0) destroy(*obj);
    return *obj;
}

GameObject& Scene::createChild(GameObject& parent, std::string_view name) {
    return createObject(name, &parent);
}

GameObject& Scene::instantiate(const TemplateRef& t, Vec3 position, float rotation,
                               GameObject* parent) {
    return instantiate(*t, position, rotation, parent);
}

GameObject& Scene::instantiate(const Template& t, Vec3 position, float rotation,
                               GameObject* parent) {
    ++building_;
    const std::size_t firstPending = pendingLive_.size();
    GameObject& root = createObject(t.name, nullptr);
    if (t.build) t.build(root);
    root.localPos_ = position;
    root.localRot_ = rotation;
    root.refreshTurn();
    root.transformChanged();  // the build may have asked where its pieces were
    if (parent) root.setParent(parent);
    --building_;
    // Root first, in creation order: the whole hierarchy exists before any awake() runs.
    if (freshByDepth_.size() <= freshDepth_) freshByDepth_.resize(freshDepth_ + 1);
    // By index, not by reference: a nested instantiate may grow freshByDepth_.
    const std::size_t depth = freshDepth_++;
    freshByDepth_[depth].assign(pendingLive_.begin() + static_cast<std::ptrdiff_t>(firstPending),
                                pendingLive_.end());
    pendingLive_.resize(firstPending);
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{freshDepth_};
    for (auto* o : freshByDepth_[depth]) {
        o->live_ = true;
        for (auto* a : o->areas_) world_->physics().add(*a);
    }
    for (std::size_t i = 0; i < freshByDepth_[depth].size(); ++i)
        makeLive(*freshByDepth_[depth][i]);
    return root;
}

bool Scene::updatesBefore(const Behaviour* x, const Behaviour* y) {
    const auto sx = x->gameObject().serial_, sy = y->gameObject().serial_;
    return sx != sy ? sx < sy : x->sequence_ < y->sequence_;
}

bool Scene::isDue(const Behaviour& b) {
    // relist keeps the list to enabled behaviours on active objects, at once as that changes;
    // only one that joined this frame has yet to start.
    assert(b.enabled() && b.gameObject().activeInHierarchy_);
    return b.started_;
}

bool Scene::wantsUpdates(const Behaviour& b) {
    const GameObject& o = b.gameObject();
    return b.updates_ && !b.sleeping_ && b.enabledCalled_ && o.live_ && !o.doomed_;
}

void Scene::relist(Behaviour& b) {
    const bool want = wantsUpdates(b);
    if (want == b.listed_) return;
    b.listed_ = want;
    const auto it = std::lower_bound(updaters_.begin(), updaters_.end(), &b, updatesBefore);
    // Before the walk's place, the entry has had its turn this frame (or, joining, would have had
    // it already); after it, its turn is still to come. Either way the walk's place moves with it.
    const bool visited =
        updating_ && static_cast<std::size_t>(it - updaters_.begin()) < nextUpdate_;
    if (want) {
        if (visited) ++nextUpdate_;
        updaters_.insert(it, &b);
    } else if (it != updaters_.end() && *it == &b) {
        if (visited) --nextUpdate_;
        updaters_.erase(it);
    }
}

void Scene::sleepUpdater(Behaviour& b) {
    if (b.sleeping_ || !b.updates_) return;
    b.sleeping_ = true;
    relist(b);
}

void Scene::wakeUpdater(Behaviour& b) {
    if (!b.sleeping_) return;
    b.sleeping_ = false;
    relist(b);
}

void Scene::watchChanges(Behaviour& b) {
    if (b.wakesOnChanges_) return;
    b.wakesOnChanges_ = true;
    b.gameObject().wakesOnChanges_ = true;
    b.gameObject().markNoticeBelow();
    viewWatchers_.push_back(&b);
}

void Scene::objectChanged(GameObject& obj) {
    for (Behaviour* b : obj.behaviours_)
        if (b->wakesOnChanges_ && b->sleeping_) wakeUpdater(*b);
}

void Scene::subtreeGrew(GameObject& obj) {
    for (GameObject* g = &obj; g; g = g->parent_)
        if (g->wakesOnChanges_) objectChanged(*g);
}

void Scene::viewChanged() {
    for (Behaviour* b : viewWatchers_)
        if (b->sleeping_) wakeUpdater(*b);
}

void Scene::makeLive(GameObject& obj) {
    obj.live_ = true;
    for (auto* a : obj.areas_)
        if (!a->isLive()) world_->physics().add(*a);
    // Behaviours join the update list as they are enabled (activate), so that a frame visits
    // only those that can run.
    if (!obj.activeInHierarchy_) return;
    const ObjectRef self = obj.ref();
    for (std::size_t i = 0; i < obj.behaviours_.size(); ++i) {
        Behaviour* b = obj.behaviours_[i];
        if (!b->awoken_) {
            b->awoken_ = true;
            b->awake();
            if (!get(self)) return;
        }
        if (b->enabled() && obj.activeInHierarchy_ && !b->enabledCalled_) activate(*b);
    }
}

void Scene::activate(Behaviour& b) {
    b.enabledCalled_ = true;
    if (!b.started_) startQueue_.push_back(&b);
    relist(b);
    b.onEnable();
}

void Scene::deactivate(Behaviour& b) {
    b.enabledCalled_ = false;
    relist(b);
    b.onDisable();
}

void Scene::behaviourEnabledChanged(Behaviour& b) {
    GameObject& o = b.gameObject();
    if (!o.live_ || !o.activeInHierarchy_) return;
    if (b.enabled()) {
        if (!b.awoken_) {
            b.awoken_ = true;
            b.awake();
        }
        if (!b.enabledCalled_) activate(b);
    } else if (b.enabledCalled_) {
        deactivate(b);
    }
}

void Scene::activeChanged(GameObject& obj) {
    for (auto* a : obj.areas_)
        if (a->isLive()) world_->physics().markDirty(*a);
    if (!obj.live_) return;
    for (std::size_t i = 0; i < obj.behaviours_.size(); ++i) {
        Behaviour* b = obj.behaviours_[i];
        if (obj.activeInHierarchy_) {
            if (!b->awoken_) {
                b->awoken_ = true;
                b->awake();
            }
            if (b->enabled() && !b->enabledCalled_) activate(*b);
        } else if (b->enabledCalled_) {
            deactivate(*b);
        }
    }
}

void Scene::destroy(ObjectRef ref) {
    if (GameObject* o = get(ref)) destroy(*o);
}

void Scene::destroy(GameObject& obj) {
    if (obj.destroyMark_ != 0) return;
    const std::uint64_t mark = ++destroySerial_;
    // Nothing below calls back into game code, so the kept work list cannot be in use already.
    std::vector<GameObject*>& stack = destroyStack_;
    stack.clear();
    stack.push_back(&obj);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyMark_ == 0) o->destroyMark_ = mark;
        // A piece on its way out is no longer solid: queries and overlaps stop seeing it now.
        for (auto* a : o->areas_)
            if (a->isLive()) world_->physics().remove(*a);
        for (auto* c : o->children_) stack.push_back(c);
    }
    toRemove_.push_back(&obj);
}

void Scene::retag(GameObject& obj, NameId oldTag, NameId newTag) {
    if (oldTag != 0) {
        auto& v = byTag_[oldTag];
        std::erase(v, &obj);
    }
    if (newTag != 0) {
        auto& v = byTag_[newTag];
        auto it = std::lower_bound(v.begin(), v.end(), &obj, [](GameObject* a, GameObject* b) {
            return a->serial_ < b->serial_;
        });
        v.insert(it, &obj);
    }
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(internName(tag));
    if (it == byTag_.end()) return nullptr;
    for (auto* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(NameId tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    out.reserve(it->second.size());
    for (auto* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
    return out;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    return findAllWithTag(internName(tag));
}

std::size_t Scene::countWithTag(std::string_view tag) const {
    auto it = byTag_.find(internName(tag));
    if (it == byTag_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(
        it->second.begin(), it->second.end(), [](GameObject* o) { return o->activeInHierarchy_; }));
}

GameObject* Scene::find(std::string_view name) const {
    for (auto* o : order_)
        if (o->activeInHierarchy_ && o->name_ == name) return o;
    return nullptr;
}

bool Scene::deliver(GameObject& obj, NameId message, const Arg& arg) {
    bool answered = false;
    const ObjectRef self = obj.ref();
    for (std::size_t i = 0; i < obj.behaviours_.size(); ++i) {
        if (!obj.behaviours_[i]->receive(message, arg)) continue;
        answered = true;
        // Only a handler can remove or deactivate the object; the object was live and active
        // when the message came.
        if (!get(self) || !obj.activeInHierarchy_) break;
    }
    return answered;
}

bool Scene::answers(const GameObject& obj, NameId message) const {
    for (const Behaviour* b : obj.behaviours_)
        if (b->answers(message)) return true;
    return false;
}

bool Scene::answers(const GameObject& obj, std::string_view message) const {
    return answers(obj, internName(message));
}

void Scene::noteUnanswered(NameId message) {
    // Sending a name nobody answers is allowed (the game relies on it), but a misspelt name would
    // otherwise fail without a trace.
    if (unanswered_.insert(message).second)
        log(LogLevel::Debug,
            "message \"" + nameOf(message) + "\" was sent and nothing answered it");
}

void Scene::tapSend(SentMessage::Kind kind, const GameObject& target, NameId message,
                    const Arg& arg, bool answered) {
    const SentMessage m{kind, target.ref(), target.name(),       target.tag(), nameOf(message),
                        arg,  answered,     world_->frameCount()};
    // Copy: a tap may remove itself (or another) while it looks.
    const auto taps = taps_;
    for (const auto& [id, fn] : taps) fn(m);
}

void Scene::send(GameObject& obj, NameId message, const Arg& arg) {
    if (!obj.activeInHierarchy_) return;
    if (!taps_.empty()) tapSend(SentMessage::Kind::Send, obj, message, arg, answers(obj, message));
    if (!deliver(obj, message, arg)) noteUnanswered(message);
}

void Scene::send(GameObject& obj, std::string_view message, const Arg& arg) {
    send(obj, internName(message), arg);
}

void Scene::send(ObjectRef ref, std::string_view message, const Arg& arg) {
    if (GameObject* o = get(ref)) send(*o, message, arg);
}

void Scene::broadcast(GameObject& obj, std::string_view message, const Arg& arg) {
    const NameId id = internName(message);
    std::vector<ObjectRef> targets;
    std::vector<GameObject*> stack{&obj};
    bool anyAnswers = false;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        targets.push_back(o->ref());
        anyAnswers = anyAnswers || (o->activeInHierarchy_ && answers(*o, id));
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    if (!obj.activeInHierarchy_) return;
    // A broadcast is answered when anything below answers it; most of a subtree never does.
    if (!taps_.empty()) tapSend(SentMessage::Kind::Broadcast, obj, id, arg, anyAnswers);
    if (!anyAnswers) noteUnanswered(id);
    for (auto r : targets)
        if (GameObject* o = get(r); o && o->activeInHierarchy_) deliver(*o, id, arg);
}

bool Scene::isSkippable(const GameObject& obj, std::uint64_t snapshotMark) const {
    return obj.destroyMark_ > snapshotMark;
}

void Scene::sendToTag(std::string_view tag, std::string_view message, const Arg& arg) {
    sendToTag(internName(tag), internName(message), arg);
}

void Scene::sendToTag(NameId tag, NameId id, const Arg& arg) {
    const std::uint64_t mark = destroySerial_;
    // Refs first: a handler may create or destroy tagged objects while the message goes round.
    RefBatch targets;
    forEachWithTag(tag, [&](GameObject& o) { targets.push(o.ref()); });
    targets.forEach([&](ObjectRef r) {
        GameObject* o = get(r);
        if (o && !isSkippable(*o, mark)) send(*o, id, arg);
    });
}

int Scene::addTap(MessageTapFn fn) {
    const int id = nextTapId_++;
    taps_.emplace_back(id, std::move(fn));
    return id;
}

void Scene::removeTap(int id) {
    std::erase_if(taps_, [id](const auto& t) { return t.first == id; });
}

std::vector<std::string> Scene::unansweredNames() const {
    std::vector<std::string> out;
    for (NameId id : unanswered_) out.push_back(nameOf(id));
    std::sort(out.begin(), out.end());
    return out;
}

void Scene::runStarts() {
    if (building_ == 0 && !pendingLive_.empty()) {
        // Objects created outside a template build begin their lifecycle here.
        // Swapped with a kept batch, so that both keep their room; what these lifecycles
        // create lands on the emptied pendingLive_.
        std::vector<GameObject*>& fresh = liveBatch_;
        fresh.clear();
        fresh.swap(pendingLive_);
        for (auto* o : fresh)
            if (o->destroyMark_ == 0) makeLive(*o);
        fresh.clear();
    }
    std::vector<Behaviour*>& queue = startBatch_;
    queue.clear();
    queue.swap(startQueue_);
    for (auto* b : queue) {
        // The queue holds raw pointers; objects are only freed at the end of a frame, after
        // every start has run, so they are still valid here.
        GameObject& o = b->gameObject();
        if (b->started_ || !b->enabled() || !o.activeInHierarchy_) continue;
        b->started_ = true;
        b->start();
    }
}

int Scene::quietFrames(float dt, int limit) const {
    if (!startQueue_.empty() || !pendingLive_.empty() || !toRemove_.empty()) return 0;
    if (!world_->physics().settled()) return 0;
    int n = limit;
    for (const Behaviour* b : updaters_) {
        if (!isDue(*b)) continue;
        n = std::min(n, b->quietFrames(dt, n));
        if (n <= 0) return 0;
    }
    return n;
}

void Scene::skipQuiet(int frames, float frameSeconds) {
    if (frames <= 0) return;
    // Nothing runs between these frames that could change the time scale, so every frame has
    // the same scaled length.
    for (int k = 0; k < frames; ++k) world_->time().beginFrame(frameSeconds);
    const float dt = world_->time().deltaTime();
    for (Behaviour* b : updaters_)
        if (isDue(*b)) b->quietSteps(frames, dt);
    for (Behaviour* b : updaters_)
        if (isDue(*b)) b->endQuiet();
}

void Scene::runUpdates() {
    const Camera& camera = world_->camera();
    if (const ViewSize view{camera.halfHeight, camera.screenWidth, camera.screenHeight};
        view != viewSeen_) {
        viewSeen_ = view;
        viewChanged();
    }
    updating_ = true;
    // By a member index: a behaviour may put itself or another to sleep, or wake one, as it runs.
    for (nextUpdate_ = 0; nextUpdate_ < updaters_.size();) {
        Behaviour* b = updaters_[nextUpdate_++];
        if (isDue(*b)) b->update();
    }
    updating_ = false;
}

void Scene::catchUpVisuals() const {
    // Each takes itself off the list as it catches up.
    while (!laggingVisuals_.empty()) laggingVisuals_.back()->catchUp();
}

void Scene::removeDestroyed() {
    if (toRemove_.empty()) return;
    structureChanged();
    // The work lists are members, kept from frame to frame; nothing below calls back in here.
    std::vector<GameObject*>& doomed = doomed_;
    std::vector<GameObject*>& roots = removalRoots_;
    std::vector<GameObject*>& stack = removalStack_;
    doomed.clear();
    // onDisable/onDestroy may destroy more objects; keep going until nothing new is marked.
    while (!toRemove_.empty()) {
        roots.clear();
        roots.swap(toRemove_);
        for (auto* root : roots) {
            stack.clear();
            stack.push_back(root);
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!o->live_ && o->destroyMark_ == 0) continue;
                if (o->doomed_) continue;
                o->doomed_ = true;
                // A child put under the object after it was marked goes with it; mark it too, so
                // that every list below forgets it before it is freed.
                if (o->destroyMark_ == 0) o->destroyMark_ = ++destroySerial_;
                doomed.push_back(o);
                for (auto* c : o->children_) stack.push_back(c);
                for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
                    Behaviour* b = o->behaviours_[i];
                    if (b->enabledCalled_) deactivate(*b);
                    if (b->awoken_) b->onDestroy();
                }
            }
        }
    }
    std::vector<NameId>& tags = removalTags_;
    tags.clear();
    for (auto* o : doomed) {
        for (auto* a : o->areas_)
            if (a->isLive()) world_->physics().remove(*a);
        if (o->tag_ != 0 && std::find(tags.begin(), tags.end(), o->tag_) == tags.end())
            tags.push_back(o->tag_);
        if (o->parent_ && o->parent_->destroyMark_ == 0) std::erase(o->parent_->children_, o);
        for (auto* b : o->behaviours_) relist(*b);  // they leave the update list
    }
    // Each list is swept once for everything going: a board taken down at once would otherwise
    // search its tag's list once per piece.
    for (const NameId tag : tags)
        std::erase_if(byTag_[tag], [](const GameObject* o) { return o->doomed_; });
    if (!startQueue_.empty())
        std::erase_if(startQueue_, [](const Behaviour* b) { return b->gameObject().doomed_; });
    // The list is in creation order: only what follows the oldest object going can move.
    std::uint64_t oldest = nextSerial_;
    for (const auto* o : doomed) oldest = std::min(oldest, o->serial_);
    const auto from = std::lower_bound(
        order_.begin(), order_.end(), oldest,
        [](const GameObject* o, std::uint64_t serial) { return o->serial_ < serial; });
    order_.erase(
        std::remove_if(from, order_.end(), [](GameObject* o) { return o->destroyMark_ != 0; }),
        order_.end());
    std::erase_if(viewWatchers_, [](Behaviour* b) { return b->gameObject().destroyMark_ != 0; });
    // Made outside a template and removed before its first frame began its lifecycle.
    std::erase_if(pendingLive_, [](GameObject* o) { return o->destroyMark_ != 0; });
    // The components go now, in this order, as they would with the object. The storage and
    // lists wait in spares_ for the next objects created, the root's on top: cargo taken in is
    // mostly replaced by cargo of the same make, whose root comes first and then finds the room
    // its lists need.
    const std::size_t base = spares_.size();
    if (kReuseRemovedMemory) spares_.resize(base + doomed.size());
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        const std::uint32_t index = doomed[i]->ref_.index;
        Slot& s = slots_[index];
        s.obj->emptyLists();
        ++s.generation;
        freeSlots_.push_back(index);
        // Without reuse the memory goes back now, after the last read of the object.
        if (kReuseRemovedMemory)
            spares_[base + doomed.size() - 1 - i] = std::move(s.obj);
        else
            s.obj.reset();
    }
}

}  // namespace hm
