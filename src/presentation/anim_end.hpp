#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// Small behaviours the scene hangs on its objects, each with one job.

// Called by an event at the end of the object's animation: the object goes.
class DeleteAnim : public Behaviour {
  public:
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void DestroyAnim();
};

// Called by an event at the end of the object's animation: the object is switched off.
class DisableAnimFinish : public Behaviour {
  public:
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void DisableGO();
};

// Each time the object becomes active it takes one of four quarter turns at random, so that
// repeated decorations do not all look alike.
class SpriteRNDRot : public Behaviour {
  public:
    void onEnable() override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

// Each time the object becomes active it shows its switch circle.
class OnSwitch : public Behaviour {
  public:
    ObjectRef SwitchAnimCircle;
    void onEnable() override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

// Each time the object becomes active its first two trigger areas are switched on.
class OnEnableColliderON : public Behaviour {
  public:
    void onEnable() override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
};

// Keeps a line between two marker objects, from marker2 to marker1.
class LinRend : public Behaviour {
  public:
    ObjectRef marker1, marker2;
    void onEnable() override { follow(); }
    void update() override { follow(); }
    void onDisable() override { follow(); }

  private:
    void follow();
};

}  // namespace hm
