#include "platform/game_object.hpp"

#include <cmath>

#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

ComponentStore::~ComponentStore() {
    for (Free* f : free_)
        while (f) {
            Free* next = f->next;
            ::operator delete(static_cast<void*>(f));
            f = next;
        }
}

void* ComponentStore::take(std::size_t size) {
    const std::size_t k = (size + kGrain - 1) / kGrain;
    if (!kReuseRemovedMemory || k == 0 || k > kClasses) return ::operator new(size);
    if (Free* f = free_[k - 1]) {
        free_[k - 1] = f->next;
        return f;
    }
    return ::operator new(k* kGrain);
}

void ComponentStore::give(void* block, std::size_t size) noexcept {
    const std::size_t k = (size + kGrain - 1) / kGrain;
    if (!kReuseRemovedMemory || k == 0 || k > kClasses) {
        ::operator delete(block);
        return;
    }
    free_[k - 1] = ::new (block) Free{free_[k - 1]};
}

GameObject::GameObject(Scene& scene, ComponentStore& store, ObjectRef ref, std::uint64_t serial,
                       std::string_view name)
    : GameObjectFields{.scene_ = &scene, .store_ = &store, .ref_ = ref, .serial_ = serial},
      name_(name) {}

GameObject::~GameObject() = default;

void GameObject::emptyLists() {
    // What a component's destructor might look up on its object finds nothing, as if the
    // object were gone; the components themselves go last, front to back, as the vector's
    // destructor would.
    name_.clear();
    children_.clear();
    behaviours_.clear();
    componentList_.clear();
    areas_.clear();
    components_.clear();
}

void GameObject::remakeAs(Scene& scene, ComponentStore& store, ObjectRef ref, std::uint64_t serial,
                          std::string_view name) {
    // The lists were emptied when the object was removed (Scene::removeDestroyed).
    static_cast<GameObjectFields&>(*this) =
        GameObjectFields{.scene_ = &scene, .store_ = &store, .ref_ = ref, .serial_ = serial};
    name_.assign(name);
    // Storage taken back is used for objects of every kind: a leaf's lists would be too small
    // for the next cargo root. Each list gets, once, room for what most pieces hold, so that
    // the storage going round in a run stops allocating after its first turns.
    constexpr std::size_t kChildren = 16, kComponents = 4, kAreas = 1;
    children_.reserve(kChildren);
    components_.reserve(kComponents);
    behaviours_.reserve(kComponents);
    componentList_.reserve(kComponents);
    areas_.reserve(kAreas);
}

void GameObject::setTag(std::string_view tag) {
    const NameId id = internName(tag);
    if (id == tag_) return;
    const NameId old = tag_;
    tag_ = id;
    scene_->retag(*this, old, id);
    if (wakesOnChanges_) scene_->objectChanged(*this);
}

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    for (auto* a : areas_)
        if (a->isLive()) scene_->world().physics().markDirty(*a);
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        scene_->activeChanged(*this);
    }
    for (auto* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::markNoticeBelow() {
    // Whatever is above an object already marked is marked too.
    for (GameObject* g = this; g && !g->noticeBelow_; g = g->parent_) g->noticeBelow_ = true;
}

void GameObject::transformChanged() {
    worldCached_ = false;
    if (wakesOnChanges_) scene_->objectChanged(*this);
    if (!areas_.empty()) {
        auto& physics = scene_->world().physics();
        for (auto* a : areas_)
            if (a->isLive()) physics.moved(*a);
    }
    // A child whose world place is not kept has none kept beneath it either (a place is only
    // kept once its parent's is, see cacheWorld); with nothing beneath it to tell, such a child
    // has nothing to hear. Cargo's drawn parts are passed over this way as it moves.
    for (auto* c : children_)
        if (c->worldCached_ || c->noticeBelow_) c->transformChanged();
}

void GameObject::setLocalPosition(Vec3 p) {
    if (p == localPos_) return;
    localPos_ = p;
    transformChanged();
}

void GameObject::setLocalRotation(float degrees) {
    if (degrees == localRot_) return;
    localRot_ = degrees;
    refreshTurn();
    transformChanged();
}

void GameObject::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    transformChanged();
}

void GameObject::setLocalPositionAndScale(Vec3 p, Vec3 s) {
    if (p == localPos_ && s == localScale_) return;
    localPos_ = p;
    localScale_ = s;
    transformChanged();
}

void GameObject::refreshTurn() {
    const float r = radians(localRot_);
    cos_ = std::cos(r);
    sin_ = std::sin(r);
    // The inverse turn's pair, as cos and sin of radians(-localRot_) give it: the library's
    // cosine is exactly even and its sine exactly odd (a test holds it to that), so the pair
    // is the same numbers without two more calls; every piece made turns once or more.
    icos_ = cos_;
    isin_ = -sin_;
}

// The world position and rotation are worked out the same way as ever, through the parents,
// and kept until this object or one above it moves. The parent's are kept first (by asking its
// rotation), which transformChanged relies on.
void GameObject::cacheWorld() const {
    worldPos_ = parent_ ? parent_->transformPoint(localPos_) : localPos_;
    worldRot_ = parent_ ? parent_->rotation() + localRot_ : localRot_;
    worldCached_ = true;
}

Vec3 GameObject::position() const {
    if (!worldCached_) cacheWorld();
    return worldPos_;
}

float GameObject::rotation() const {
    if (!worldCached_) cacheWorld();
    return worldRot_;
}

Vec2 GameObject::lossyScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    if (parent_) {
        const Vec2 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y};
    }
    return s;
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    const Vec2 scaled{local.x * localScale_.x, local.y * localScale_.y};
    const Vec2 r{scaled.x * cos_ - scaled.y * sin_, scaled.x * sin_ + scaled.y * cos_};
    const Vec3 inParent{localPos_.x + r.x, localPos_.y + r.y, localPos_.z + local.z};
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    // The inverse turn: the same cosine and sine as rotate(v, -localRot_) would compute.
    const Vec2 v{inParent.x - localPos_.x, inParent.y - localPos_.y};
    const Vec2 d{v.x * icos_ - v.y * isin_, v.x * isin_ + v.y * icos_};
    const float sx = localScale_.x != 0 ? localScale_.x : 1;
    const float sy = localScale_.y != 0 ? localScale_.y : 1;
    return {d.x / sx, d.y / sy, inParent.z - localPos_.z};
}

void GameObject::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void GameObject::setRotation(float degrees) {
    setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees);
}

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_ || parent == this) return;
    // A pose left behind reaches what is beneath it now: bring it up to date before it moves.
    scene_->catchUpVisuals();
    const Vec3 worldPos = position();
    const float worldRot = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (parent_ && noticeBelow_) parent_->markNoticeBelow();
    scene_->structureChanged();
    if (parent_) scene_->subtreeGrew(*parent_);
    localRot_ = parent_ ? worldRot - parent_->rotation() : worldRot;
    refreshTurn();
    localPos_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
    transformChanged();
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    // Put under an object on its way out, it goes with it (see Scene::createObject).
    if (parent_ && parent_->destroyMark_ != 0 && destroyMark_ == 0) scene_->destroy(*this);
}

GameObject* GameObject::child(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (auto* c : children_) {
        if (c->name_ == name) return c;
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

void GameObject::attach(OwnedComponent c, Behaviour* b, TriggerArea* a) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    componentList_.push_back(raw);
    scene_->structureChanged();
    scene_->subtreeGrew(*this);
    if (b) {
        b->sequence_ = static_cast<std::uint32_t>(components_.size());
        behaviours_.push_back(b);
    }
    if (a) {
        areas_.push_back(a);
        markNoticeBelow();
        if (live_) scene_->world().physics().add(*a);
    }
    if (live_) scene_->makeLive(*this);  // a component added later joins the running lifecycle
}

}  // namespace hm
