#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/main_thread_queue.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"

namespace hm {

class AudioDevice;
class SettingsStore;
class Resources;
class CloudStore;
class GameServices;

// One game world: its scene, physics, clock, input and camera, and whatever the game keeps as
// one value for the whole game (state<T>()). Tests create many worlds side by side.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Scene& scene() { return *scene_; }
    PhysicsWorld& physics() { return physics_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    Random& random() { return random_; }

    // The settings store the game reads and writes; owned by whoever runs the world.
    SettingsStore* settings() const { return settings_; }
    void setSettings(SettingsStore* store) { settings_ = store; }
    // The sound output; none means the game plays silent. Owned by whoever runs the world.
    AudioDevice* audio() const { return audio_; }
    void setAudio(AudioDevice* device) { audio_ = device; }
    Resources* resources() const { return resources_; }
    void setResources(Resources* r) { resources_ = r; }
    // The player's cloud store and game services, owned by whoever runs the world; either may
    // be null (sync off). Their events arrive through mainThread(), drained as a frame starts.
    CloudStore* cloud() const { return cloud_; }
    void setCloud(CloudStore* store) { cloud_ = store; }
    GameServices* services() const { return services_; }
    void setServices(GameServices* services) { services_ = services; }
    MainThreadQueue& mainThread() { return mainThread_; }

    // The world's single instance of T, created on first use. Found by a number per type, not
    // by hashing the type's name, and small enough to inline: game code asks for its states
    // all through every frame. Making a state is kept out of line.
    template <class T>
    T& state() {
        const std::size_t index = stateSlot<T>();
        if (index < states_.size()) [[likely]]
            if (void* made = states_[index].get()) [[likely]]
                return *static_cast<T*>(made);
        return makeState<T>(index);
    }

    // One frame: trigger overlaps, start(), update(), end-of-frame removals. Rendering is the
    // back end's business after this returns.
    void step(float frameSeconds);
    long long frameCount() const { return time_.frameCount(); }
    // Steps, in one go, up to maxFrames coming frames in which nothing but clocks would change,
    // leaving the world exactly as that many step() calls would. Returns how many it stepped
    // (often 0). Only for hosts without a picture or input to keep up with.
    int fastForward(float frameSeconds, int maxFrames);

  private:
    // Slots are numbered once per process, in the order the types are first asked for.
    static std::size_t newStateSlot();
    template <class T>
    static std::size_t stateSlot() {
        static const std::size_t slot = newStateSlot();
        return slot;
    }
    template <class T>
    [[gnu::noinline]] T& makeState(std::size_t index) {
        if (index >= states_.size()) states_.resize(index + 1);
        auto& slot = states_[index];
        slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    PhysicsWorld physics_;
    Time time_;
    Input input_;
    Camera camera_;
    Random random_;
    SettingsStore* settings_ = nullptr;
    Resources* resources_ = nullptr;
    CloudStore* cloud_ = nullptr;
    GameServices* services_ = nullptr;
    MainThreadQueue mainThread_;
    AudioDevice* audio_ = nullptr;
    std::vector<std::shared_ptr<void>> states_;
    std::unique_ptr<Scene> scene_;  // last: objects go before the physics they live in
};

}  // namespace hm
