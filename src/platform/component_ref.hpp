#pragma once

#include "platform/game_object.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

// A handle to a component of another object: it resolves to the component while its object
// lives and to null once the object is gone, like ObjectRef. Components are never removed on
// their own, so the pointer kept beside the handle is valid exactly while the handle resolves.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T& component) : object_(component.gameObject().ref()), component_(&component) {}

    // The first T on the object; null when there is none or no object.
    static ComponentRef on(GameObject* obj) {
        T* c = obj ? obj->get<T>() : nullptr;
        return c ? ComponentRef(*c) : ComponentRef();
    }
    static ComponentRef inChildren(GameObject* obj) {
        T* c = obj ? obj->getInChildren<T>() : nullptr;
        return c ? ComponentRef(*c) : ComponentRef();
    }

    T* get(const Scene& scene) const { return scene.get(object_) ? component_ : nullptr; }
    ObjectRef object() const { return object_; }
    bool isNull() const { return object_.isNull(); }
    void reset() { *this = ComponentRef(); }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

}  // namespace hm
