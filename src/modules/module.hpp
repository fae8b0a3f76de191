#pragma once

#include <vector>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

struct RunState;
class Flag;

// What every module kind shares: its fields, the named messages of the module contract, the
// per-frame action state machine, the snapshot taken after editing and restored after a run,
// and the rule that two modules on one cell are an error. A kind fills in what it looks for
// when activated and how its action runs.
class Module : public Behaviour {
  public:
    int grid = board::kGridMask;
    int unitLayer = board::kUnitMask;
    ObjectRef markerPoint;  // the object hit by the last unit-layer query
    Vec3 newPos{};
    ObjectRef marker1, marker2;
    ObjectRef selection;
    Vec3 marker1_pos{}, marker2_pos{};
    ObjectRef pushArrow, pullArrow;
    ObjectRef blockAnim;
    ObjectRef goToMove;
    bool move = false;
    bool selected = false;
    bool pause = false;
    bool push = true;
    float timer = 0;
    float time = 0;
    float currentAngle = 0;
    Vec2 currentPos{};
    bool currentSwitch = false;
    int currentCounter = 0;
    float currentRotation = 0;
    int pMode = 1;
    int p1 = 1, p2 = 1;
    int currentPhase = 1;
    bool playSound = true;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;
    void update() override;
    int quietFrames(float dt, int limit) const override;
    void quietSteps(int frames, float dt) override;
    void onTriggerEnter(GameObject& other) override;

    // The contract's messages.
    void Select();
    void Deselect();
    void Switch();
    void Switch2();
    void PhaseMode();
    void Activate();
    void GetCurrent();
    void SetCurrent();
    void BlockAnimOn();
    void SetPos();

    bool phaseGateOpen() const {
        return (currentPhase == 1 && p1 == 1) || (currentPhase == 2 && p2 == 1);
    }
    // The saved orientation steps; anything else leaves a snapshot as it was.
    static bool isOrientationStep(float degrees);

  protected:
    // Hooks the kinds fill in.
    virtual void captureMarkers();
    virtual void restoreMarkers();
    virtual void selectMarkers() = 0;
    virtual void deselectMarkers();
    virtual void deselectExtra() {}
    virtual void activateKind() = 0;
    virtual void actFrame(float dt) = 0;
    virtual void restoreCarried() {}
    virtual bool hasIndicators() const { return true; }
    // A kind without a switch state ignores Switch and Switch2 and keeps it out of its snapshot.
    virtual bool hasSwitch() const { return true; }
    virtual bool isTurningKind() const { return false; }
    virtual float waitRate() const { return 1.0f; }
    virtual bool restoresMarkersOnIdle() const { return false; }
    // Between its steps a module's update does nothing, so it sleeps until activated; a kind
    // whose update has work of its own between steps says so here.
    virtual bool updatesWhileIdle() const { return false; }
    virtual bool deselectsLastOnRestore() const { return false; }
    virtual Vec3 snapScale() const { return {1, 1, 1}; }

    // Helpers for the kinds.
    RunState& run() const { return *run_; }
    GameObject* object(ObjectRef r) const;
    GameObject* cellAt(Vec3 worldPoint) const;
    GameObject* unitAt(Vec3 worldPoint);
    Vec3 worldOf(ObjectRef r) const;
    void showIndicators();
    void setStartAnim(ObjectRef r, bool on) const;
    void sendFinished();
    void sound(const char* request) const;
    // Retags a captured block as free when carried away; hides the order digit of a module.
    void takeHold(GameObject& hit, bool releasesCaptured);
    // Detaches everything attached to a carrier, each keeping its place on the board, and
    // returns what was attached.
    std::vector<GameObject*> releaseAll(ObjectRef carrier);
    // The angle a fraction t of the way from one angle to another, the shorter way round.
    static float turnBetween(float from, float to, float t);
    // End of every activation.
    void completeCommon();
    void resetPhaseFlags();

  private:
    RunState* run_ = nullptr;
    ObjectRef mainCamera_;
};

}  // namespace hm
