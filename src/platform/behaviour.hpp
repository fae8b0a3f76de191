#pragma once

#include <cstdint>

#include "platform/arg.hpp"
#include "platform/component.hpp"
#include "platform/intern.hpp"
#include "platform/message_table.hpp"

namespace hm {

// Game logic attached to an object. The scene calls the lifecycle hooks; other objects reach a
// behaviour only through named messages, which run whether the behaviour is enabled or not.
class Behaviour : public Component {
  public:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}

    // Fast-forward of idle frames (headless only). quietFrames(dt): how many of the coming frames,
    // each of scaled length dt, this behaviour's update() would spend doing nothing but advancing
    // its own clocks, given that nothing else in the scene changes; 0 vetoes. quietSteps(frames,
    // dt) does exactly those clock additions for that many frames, in the order the updates
    // would, and endQuiet() whatever the skipped updates would have left behind (a pose, a
    // label's place). A behaviour that says nothing vetoes; one without clocks adds nothing.
    // The skipped frames of one behaviour are stepped together, before the next behaviour's:
    // quietSteps may read only the behaviour's own state and what stays fixed through quiet
    // frames (the run's settings, the time scale), never another behaviour's clock.
    static constexpr int kAlwaysQuiet = 1 << 30;
    // Looking further ahead than limit frames is never needed.
    virtual int quietFrames(float /*dt*/, int /*limit*/) const { return 0; }
    virtual void quietSteps(int /*frames*/, float /*dt*/) {}
    virtual void endQuiet() {}

    // The class's named operations (see MessageTable); none by default. Asked once per
    // behaviour, the first time a message reaches it: the answer must not change.
    virtual const MessageTable* messages() const { return nullptr; }
    // Runs every handler of this behaviour registered under the name. True when there was one.
    bool receive(NameId message, const Arg& arg);
    bool answers(NameId message) const;

  protected:
    void onEnabledChanged() override;
    // For a behaviour whose update() would do nothing until something it can see happens (a
    // message, a call): it leaves the update list until it wakes. Waking in the middle of a
    // frame's updates gets this frame's update() if its turn has not come yet, as it would have
    // had without sleeping, so sleeping changes nothing but the time spent.
    void sleepUpdates();
    void wakeUpdates();
    // Also woken, from now on, whenever its object moves (itself or anything above it), is
    // retagged, gains a component (itself or anything beneath it), has an object moved beneath it,
    // or the camera's view changes size: for behaviours whose update() only works something out
    // from those.
    void wakeOnChanges();

  private:
    friend class GameObject;
    friend class Scene;

    bool updates_ = true;          // overrides update(): add<T>() knows, see GameObject
    bool sleeping_ = false;        // out of the update list, see sleepUpdates()
    bool listed_ = false;          // on the scene's update list, see Scene::relist
    bool wakesOnChanges_ = false;  // see wakeOnChanges()
    std::uint32_t sequence_ = 0;   // position among its object's components
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;       // onEnable ran without a matching onDisable
    mutable bool tableKnown_ = false;  // table_ holds what messages() returns
    mutable const MessageTable* table_ = nullptr;
    const MessageTable* table() const {
        if (!tableKnown_) {
            table_ = messages();
            tableKnown_ = true;
        }
        return table_;
    }
};

// In the header: a send asks every behaviour of its object.
inline bool Behaviour::receive(NameId message, const Arg& arg) {
    const MessageTable* t = table();
    return t && t->dispatch(*this, message, arg);
}

}  // namespace hm
