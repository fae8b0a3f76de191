#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/intern.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class Scene;
class TriggerArea;

// Memory for components, kept by size when a component goes: a cargo block made as another is
// collected takes the blocks the last one gave back, so a run in its steady state allocates
// nothing. What a component is built from is untouched; only where its bytes live changes.
// Under the address sanitizer removed objects' memory goes back to the heap at once, so that a
// pointer kept past its object's removal is still caught there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReuseRemovedMemory = false;
#else
inline constexpr bool kReuseRemovedMemory = true;
#endif

class ComponentStore {
  public:
    ComponentStore() = default;
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;
    ~ComponentStore();

    void* take(std::size_t size);
    void give(void* block, std::size_t size) noexcept;

  private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kClasses = 64;  // kept up to 1 KiB; larger ones go to the heap
    std::array<Free*, kClasses> free_{};
};

class GameObject;

// What an object is, apart from its name and lists: all of it starts as a new object's does.
// Kept as one part so that the storage of a removed object, taken back for a new one, is made
// over in one assignment (see GameObject::remakeAs) and cannot keep a stale field by omission.
struct GameObjectFields {
    Scene* scene_ = nullptr;
    ComponentStore* store_ = nullptr;
    ObjectRef ref_{};
    std::uint64_t serial_ = 0;
    NameId tag_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;  // the object's lifecycle has begun (awake may run)
    std::uint64_t destroyMark_ = 0;
    bool doomed_ = false;          // on the scene's list of objects being removed
    bool wakesOnChanges_ = false;  // a behaviour of it sleeps until it changes (wakeOnChanges)
    // It or something beneath it has a trigger area or wakes on changes: a move must reach
    // those. Set on every object above as well, and never cleared (a spare "yes" costs a walk).
    bool noticeBelow_ = false;

    Vec3 localPos_{};
    float localRot_ = 0;
    float cos_ = 1, sin_ = 0;    // of localRot_
    float icos_ = 1, isin_ = 0;  // of -localRot_
    mutable bool worldCached_ = false;
    mutable Vec3 worldPos_{};
    mutable float worldRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    GameObject* parent_ = nullptr;
};

// A node of the scene: name, tag, physics layer, active flag, a 2D transform (positions keep a
// z value) and components. Owned by the Scene; everything else holds an ObjectRef.
class GameObject : private GameObjectFields {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    ObjectRef ref() const { return ref_; }
    std::uint64_t creationSerial() const { return serial_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return nameOf(tag_); }
    NameId tagId() const { return tag_; }
    bool hasTag(NameId tag) const { return tag_ == tag; }
    bool hasTag(std::string_view tag) const { return tag_ == internName(tag); }
    void setTag(std::string_view tag);
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Nothing beneath it (itself included) has a trigger area or wakes when it moves, as far as
    // is known: a move of it is seen by nothing but the picture.
    bool onlyDrawnBeneath() const { return !noticeBelow_; }
    void setActive(bool active);
    // Marked for removal at the end of the frame.
    bool isDestroyed() const { return destroyMark_ != 0; }

    // Transform. Rotation is in degrees about the board normal, counter-clockwise positive.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRot_; }
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Both at once, telling what lies beneath of one change (an animated pose sets both).
    void setLocalPositionAndScale(Vec3 p, Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 p);
    float rotation() const;
    void setRotation(float degrees);
    Vec2 lossyScale() const;
    // A point in this object's frame, in world coordinates.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    GameObject* parent() const { return parent_; }
    // Re-parents the object keeping its world position and rotation.
    void setParent(GameObject* parent);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* child(std::string_view name) const;
    GameObject* findDescendant(std::string_view name) const;

    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void* block = store_->take(sizeof(T));
        T* made;
        try {
            made = ::new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            store_->give(block, sizeof(T));
            throw;
        }
        OwnedComponent c(made, Release{store_, block, sizeof(T)});
        T& ref = *made;
        // Only behaviours that override update() join the scene's update list: most pieces
        // (cells, outlines, markers) never do anything per frame, and a frame should not visit
        // them.
        Behaviour* behaviour = nullptr;
        TriggerArea* area = nullptr;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            made->updates_ = !std::is_same_v<decltype(&T::update), void (Behaviour::*)()>;
            behaviour = made;
        }
        // The made type is the component's own, so what it is is known here without a cast.
        if constexpr (std::is_base_of_v<TriggerArea, T>) area = made;
        attach(std::move(c), behaviour, area);
        return ref;
    }
    template <class T>
    T* get() const {
        for (Component* c : componentList_)
            if (auto* t = componentCast<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (Component* c : componentList_)
            if (auto* t = componentCast<T>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    const std::vector<Component*>& components() const { return componentList_; }
    const std::vector<TriggerArea*>& triggerAreas() const { return areas_; }

  private:
    friend class Scene;
    // Gives a component's memory back to the store it came from.
    struct Release {
        ComponentStore* store = nullptr;
        void* block = nullptr;
        std::size_t size = 0;
        void operator()(Component* c) const noexcept {
            c->~Component();
            store->give(block, size);
        }
    };
    using OwnedComponent = std::unique_ptr<Component, Release>;
    GameObject(Scene& scene, ComponentStore& store, ObjectRef ref, std::uint64_t serial,
               std::string_view name);
    // Destroys the components (in the order a destructor would) and empties the lists, which
    // keep their room.
    void emptyLists();
    // Makes a removed object's storage over as a new object: everything is as the constructor
    // gives it, only the lists (the name's among them) keep the room they had, so that the next
    // object's pieces go in without allocating.
    void remakeAs(Scene& scene, ComponentStore& store, ObjectRef ref, std::uint64_t serial,
                  std::string_view name);

    // behaviour and area: the component as one, or null when it is not one.
    void attach(OwnedComponent c, Behaviour* behaviour, TriggerArea* area);
    void transformChanged();
    void refreshTurn();
    void cacheWorld() const;
    void refreshActiveInHierarchy(bool parentActive);

    void markNoticeBelow();

    std::string name_;
    std::vector<GameObject*> children_;

    std::vector<OwnedComponent> components_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Component*> componentList_;  // components_ without the ownership, for walking
    std::vector<TriggerArea*> areas_;
};

}  // namespace hm
