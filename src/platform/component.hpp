#pragma once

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
    Scene& scene() const;
    World& world() const;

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

}  // namespace hm
