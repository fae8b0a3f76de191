#pragma once

#include "platform/game_object.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

// A handle to a component of some object, to be kept across frames: it resolves to the
// component while its object lives and to null once the object is gone, like ObjectRef. It
// reads like a pointer (`label->text`, `if (label)`), so code that found a component once can
// keep it without risking a dangling pointer when menus or drag and drop destroy its object.
// Components are never removed on their own, so the pointer kept beside the handle is valid
// exactly while the handle resolves.
template <class T>
class ComponentRef {
  public:
    ComponentRef() = default;
    ComponentRef(T* component) {  // NOLINT: reads like the pointer it replaces
        if (!component) return;
        scene_ = &component->gameObject().scene();
        object_ = component->gameObject().ref();
        component_ = component;
    }
    ComponentRef(T& component) : ComponentRef(&component) {}

    T* get() const { return scene_ && scene_->get(object_) ? component_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    ObjectRef object() const { return object_; }
    void reset() { *this = ComponentRef(); }

  private:
    const Scene* scene_ = nullptr;
    ObjectRef object_;
    T* component_ = nullptr;
};

}  // namespace hm
