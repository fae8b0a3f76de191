#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/intern.hpp"
#include "platform/math.hpp"

namespace hm {

// A keyframe of an animation state: offset from the object's resting position, uniform scale
// factor and opacity, interpolated linearly between keys.
struct AnimKey {
    float time = 0;
    Vec2 offset{};
    float scale = 1;
    float opacity = 1;
};

struct AnimState {
    std::string name;
    float duration = 0;  // 0: a still pose
    bool loop = false;
    std::vector<AnimKey> keys;
    // Named messages sent to the animated object when the state's clock passes the time.
    std::vector<std::pair<float, std::string>> events;
};

// Taken when its parameter holds the value; from = -1 means from any other state.
struct AnimTransition {
    int from = -1;
    int to = 0;
    std::string parameter;
    int value = 0;  // bools compare as 0 / 1
};

struct AnimController {
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int entry = 0;
};

// Bool and int parameters driving a small state machine; the pose it computes moves, scales
// and fades the object and everything drawn beneath it.
class Animator final : public Behaviour {
  public:
    // Given when the animator is made, before it starts.
    std::shared_ptr<const AnimController> controller;

    void setBool(const std::string& name, bool v) { setInt(name, v ? 1 : 0); }
    bool getBool(const std::string& name) const { return getInt(name) != 0; }
    void setInt(const std::string& name, int v) {
        param(internName(name)) = v;
        paramsChanged_ = true;
        transitionsChecked_ = false;
        wakeUpdates();  // a still pose sleeps until its parameters change
    }
    int getInt(const std::string& name) const {
        const NameId id = internName(name);
        for (const auto& [key, value] : params_)
            if (key == id) return value;
        return 0;
    }
    int currentState() const { return state_; }
    float stateTime() const { return clock_; }
    // Applies transitions and the pose for the current time without waiting for update().
    void evaluate(float dt);

    void awake() override;
    void update() override;
    int quietFrames(float dt, int limit) const override;
    void quietSteps(int frames, float dt) override;
    void endQuiet() override;
    void onDisable() override { catchUp(); }
    // Brings a pose left behind up to date (see Scene::setVisualsMayLag).
    void catchUp() {
        if (lagged_ > 0) catchUpLagged();
    }

  private:
    bool mayLag(float dt);
    void catchUpLagged();
    void advanceClock(const AnimState& s, float dt);
    void enter(int state);
    void applyPose();
    void collectFadeSlots(GameObject& g);
    bool isResting() const;
    bool holdsEndPose() const;
    bool fadesAlone() const;
    bool subtreeHasAreas() const;

    // An animator has a parameter or two, set and read by name many times a run: kept by the
    // name's id, found by a look along them.
    std::vector<std::pair<NameId, int>> params_;
    int& param(NameId id) {
        for (auto& [key, value] : params_)
            if (key == id) return value;
        return params_.emplace_back(id, 0).second;
    }
    int state_ = -1;
    float clock_ = 0;
    Vec3 restPosition_{};
    Vec3 restScale_{1, 1, 1};
    bool paramsChanged_ = true;
    // Every transition was looked at for this state and these parameters and none was taken:
    // none can be until one of them changes, so the names need not be looked up every frame.
    bool transitionsChecked_ = false;
    const AnimController* checkedFor_ = nullptr;  // the controller they were looked at in
    // The opacities a fade writes. Most animated pieces fade one or two drawn parts, held in
    // the animator itself, so that a short-lived one (the flash where a block is collected)
    // costs no allocation; more go on in a vector.
    class FadeSlots {
      public:
        void clear() {
            count_ = 0;
            more_.clear();
        }
        void push(float* slot) {
            if (count_ < fixed_.size())
                fixed_[count_++] = slot;
            else
                more_.push_back(slot);
        }
        void fill(float value) const {
            for (std::size_t i = 0; i < count_; ++i) *fixed_[i] = value;
            for (float* slot : more_) *slot = value;
        }

      private:
        std::array<float*, 4> fixed_{};
        std::size_t count_ = 0;
        std::vector<float*> more_;
    };
    FadeSlots fadeSlots_;
    std::uint64_t fadeVersion_ = 0;  // the scene structure the slots were collected from
    mutable std::vector<const GameObject*> fadeWalk_;  // fadesAlone()'s, kept
    mutable std::uint64_t areasVersion_ = 0;
    mutable bool subtreeHasAreas_ = false;
    mutable std::uint64_t aloneVersion_ = 0;
    mutable bool alone_ = false;
    // Frames whose updates were left to catch up on, all of the same length.
    int lagged_ = 0;
    float lagDt_ = 0;
};

}  // namespace hm
