#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/arg.hpp"
#include "platform/game_object.hpp"

namespace hm {

class World;
class Animator;

// One named message as a tap sees it, before it is delivered. A broadcast is one entry for its
// root, answered when anything below answers; a send to a tag is one entry per object reached.
struct SentMessage {
    enum class Kind { Send, Broadcast };
    Kind kind = Kind::Send;
    ObjectRef target;
    std::string targetName;
    std::string targetTag;
    std::string message;
    Arg arg;
    bool answered = false;
    long long frame = 0;
};
using MessageTapFn = std::function<void(const SentMessage&)>;

// A piece template: builds an object's components and children. Templates refer to each other
// through TemplateRef, as a board builder refers to the cell piece it stamps out.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};
using TemplateRef = std::shared_ptr<const Template>;

// Owns every object. Creation, search, named messages and end-of-frame removal live here.
class Scene {
  public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return *world_; }

    GameObject* get(ObjectRef ref) const;

    // Builds the template's whole hierarchy, places the root at a world position and rotation
    // under the parent, then starts the lifecycle (awake, onEnable) of every behaviour, root first.
    GameObject& instantiate(const Template& t, Vec3 position = {}, float rotation = 0,
                            GameObject* parent = nullptr);
    GameObject& instantiate(const TemplateRef& t, Vec3 position = {}, float rotation = 0,
                            GameObject* parent = nullptr);
    // Creates a child object while a template is being built; its lifecycle starts with the
    // template's root.
    GameObject& createChild(GameObject& parent, std::string_view name);

    // Marks the object and its descendants; they are removed after every update of the frame.
    void destroy(GameObject& obj);
    void destroy(ObjectRef ref);

    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(NameId tag) const;
    // The same objects, earliest created first, handed to f(GameObject&) one by one without a
    // list of them. f must not create, retag or destroy objects (the list it walks would change
    // under it); what does so gathers the objects' refs first, as sendToTag does.
    template <class F>
    void forEachWithTag(NameId tag, F&& f) const {
        const auto it = byTag_.find(tag);
        if (it == byTag_.end()) return;
        for (GameObject* o : it->second)
            if (o->activeInHierarchy()) f(*o);
    }
    std::size_t countWithTag(std::string_view tag) const;
    GameObject* find(std::string_view name) const;

    // Named messages: every handler of that name on the object, in component order.
    void send(GameObject& obj, std::string_view message, const Arg& arg = {});
    void send(GameObject& obj, NameId message, const Arg& arg = {});
    void send(ObjectRef ref, std::string_view message, const Arg& arg = {});
    // The object and all its descendants.
    void broadcast(GameObject& obj, std::string_view message, const Arg& arg = {});
    // Every object carrying the tag, in creation order, over a snapshot of the search.
    void sendToTag(std::string_view tag, std::string_view message, const Arg& arg = {});
    void sendToTag(NameId tag, NameId message, const Arg& arg = {});

    // Whether any behaviour of the object has an operation of that name (enabled or not).
    bool answers(const GameObject& obj, NameId message) const;
    bool answers(const GameObject& obj, std::string_view message) const;

    // Taps see every send in the order sent, nested sends after the send that caused them.
    // MessageTap (message_tap.hpp) is the usual way to hold one.
    int addTap(MessageTapFn fn);
    void removeTap(int id);
    // Names sent so far that reached an active object and that nothing answered, sorted.
    std::vector<std::string> unansweredNames() const;

    // Idle fast-forward (see Behaviour::quietFrames): how many coming frames every updating
    // behaviour would spend only on its clocks, at most limit; 0 when anything is pending.
    int quietFrames(float dt, int limit) const;
    // Those frames' clock additions, then each behaviour's endQuiet(): the world's clock frame by
    // frame, then each behaviour's frames in one go (they touch only their own clocks, so the
    // additions are the same, and each behaviour stays in the cache for all of its frames).
    void skipQuiet(int frames, float frameSeconds);

    // Wakes every behaviour that sleeps until the camera's view changes size. The scene looks
    // for itself before each frame's updates; what changes the view in the middle of them says
    // so here, so that the behaviours still to update in that frame see it as before.
    void viewChanged();

    // Frame phases, driven by World::step.
    void runStarts();
    void runUpdates();
    void removeDestroyed();

    std::size_t objectCount() const { return order_.size(); }
    // Changes whenever an object is created, removed or re-parented or gains a component, so
    // that what is cached about a subtree can tell it is stale.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() {
        catchUpVisuals();
        ++structureVersion_;
    }

    // Where nothing draws and nothing looks (a headless run stepping idle frames in one go), an
    // animator that only changes how things look may leave its pose behind and bring it up to
    // date, with the very same clock additions, when anything could tell: a parameter, a change
    // of what lies beneath it, a time scale of its own, the run's end. Turning this off brings
    // every such pose up to date.
    void setVisualsMayLag(bool on) {
        if (!on) catchUpVisuals();
        visualsMayLag_ = on;
    }
    bool visualsMayLag() const { return visualsMayLag_; }
    // Logically const: the poses are what they would have been; only their writing waits.
    void catchUpVisuals() const;
    // Every live object in creation order (renderers walk this).
    const std::vector<GameObject*>& objects() const { return order_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Animator;

    GameObject& createObject(std::string_view name, GameObject* parent);
    bool deliver(GameObject& obj, NameId message, const Arg& arg);
    // The update list's order: object creation, then component order.
    static bool updatesBefore(const Behaviour* x, const Behaviour* y);
    // On the update list: overrides update(), enabled on a live, active object, not asleep and
    // not being removed. relist() puts the behaviour on or off the list as that changes.
    static bool wantsUpdates(const Behaviour& b);
    // A behaviour on the update list takes its turn this frame (it has started).
    static bool isDue(const Behaviour& b);
    void relist(Behaviour& b);
    void sleepUpdater(Behaviour& b);
    void wakeUpdater(Behaviour& b);
    void watchChanges(Behaviour& b);
    void objectChanged(GameObject& obj);
    // obj gained a component, or an object moved beneath it: what watches obj or anything
    // above it wakes.
    void subtreeGrew(GameObject& obj);
    void noteUnanswered(NameId message);
    void tapSend(SentMessage::Kind kind, const GameObject& target, NameId message, const Arg& arg,
                 bool answered);
    void makeLive(GameObject& obj);
    void retag(GameObject& obj, NameId oldTag, NameId newTag);
    void behaviourEnabledChanged(Behaviour& b);
    void activate(Behaviour& b);
    void deactivate(Behaviour& b);
    void activeChanged(GameObject& obj);
    bool isSkippable(const GameObject& obj, std::uint64_t snapshotMark) const;

    struct Slot {
        std::unique_ptr<GameObject> obj;
        std::uint32_t generation = 1;
    };

    World* world_;
    // Before the slots: every component's memory goes back here as the objects go.
    ComponentStore componentStore_;
    std::vector<Slot> slots_;
    // Removed objects kept for the next ones created, their components gone and their lists
    // emptied in place, keeping their room (see createObject).
    std::vector<std::unique_ptr<GameObject>> spares_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> order_;  // creation order
    // The behaviours that can run this frame (wantsUpdates), by object creation order then
    // component order.
    std::vector<Behaviour*> updaters_;
    bool updating_ = false;
    std::size_t nextUpdate_ = 0;  // while updating: the update list's next entry to visit
    // Behaviours woken when the view changes size (wakeOnChanges), and the size they last saw.
    std::vector<Behaviour*> viewWatchers_;
    struct ViewSize {
        float halfHeight = 0;
        int width = 0, height = 0;
        bool operator==(const ViewSize&) const = default;
    };
    ViewSize viewSeen_{};
    std::uint64_t structureVersion_ = 1;
    bool visualsMayLag_ = false;
    mutable std::vector<Animator*> laggingVisuals_;  // behind their poses (setVisualsMayLag)
    std::unordered_map<NameId, std::vector<GameObject*>> byTag_;
    std::vector<Behaviour*> startQueue_;
    std::vector<GameObject*> toRemove_;
    // removeDestroyed()'s work lists, kept from call to call.
    std::vector<GameObject*> doomed_, removalRoots_, removalStack_;
    std::vector<NameId> removalTags_;
    // Work lists kept from call to call: destroy()'s walk, runStarts()'s batches, and each
    // nesting depth of instantiate()'s new objects (an awake may instantiate again).
    std::vector<GameObject*> destroyStack_, liveBatch_;
    std::vector<Behaviour*> startBatch_;
    std::vector<std::vector<GameObject*>> freshByDepth_;
    std::size_t freshDepth_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t destroySerial_ = 0;
    int building_ = 0;
    std::vector<GameObject*> pendingLive_;
    std::vector<std::pair<int, MessageTapFn>> taps_;
    int nextTapId_ = 1;
    std::unordered_set<NameId> unanswered_;
};

// In the header: game code looks objects up by reference many times a frame.
inline GameObject* Scene::get(ObjectRef ref) const {
    if (ref.index == 0 || ref.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[ref.index];
    return s.generation == ref.generation ? s.obj.get() : nullptr;
}

inline Scene& Component::scene() const {
    return owner_->scene();
}

inline World& Component::world() const {
    return owner_->scene().world();
}

}  // namespace hm
