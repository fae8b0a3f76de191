#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace hm {

class GameObject;
class Scene;
class World;

// Anything attached to a game object. The object owns its components.
class Component {
  public:
    // What the painter draws a component as, so that it finds the drawn ones without a cast.
    enum class DrawKind : unsigned char { None, Sprite, Line, Text };

    virtual ~Component() = default;
    Component() = default;
    explicit Component(DrawKind kind) : drawKind_(kind) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    // Defined with the scene (scene.hpp), inline: behaviours ask for these all through a frame.
    inline Scene& scene() const;
    inline World& world() const;

    bool enabled() const { return enabled_; }
    DrawKind drawKind() const { return drawKind_; }
    // The opacity an animator's fade writes, for the components that are drawn.
    virtual float* opacitySlot() { return nullptr; }
    void setEnabled(bool on);

  protected:
    // Called when enabled() changes, after the flag is updated.
    virtual void onEnabledChanged() {}

  private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    DrawKind drawKind_ = DrawKind::None;
};

// dynamic_cast<T*>(c), remembered per dynamic type. get<T>() runs in every frame's hot paths, and
// a cast that misses walks the whole class hierarchy; the answer for a given type never changes,
// so the last few types seen are kept with where their T part lies. Per thread, as verify runs
// levels on several.
template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_final_v<T>) {
        // Nothing derives from T: it is T exactly or not at all, which needs no memory.
        return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        if (!c) return nullptr;
        struct Seen {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;  // kNotT: not a T
        };
        constexpr std::ptrdiff_t kNotT = std::numeric_limits<std::ptrdiff_t>::min();
        thread_local std::array<Seen, 8> seen{};
        thread_local unsigned next = 0;
        const std::type_info* type = &typeid(*c);
        for (const Seen& s : seen)
            if (s.type == type)
                return s.offset == kNotT
                           ? nullptr
                           : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
        T* t = dynamic_cast<T*>(c);
        seen[next++ % seen.size()] = {
            type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotT};
        return t;
    }
}

}  // namespace hm
