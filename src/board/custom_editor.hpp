#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

namespace hm {

// Sits on every design marker of a level template: what the position holds and, for a
// generator or collector, its side pattern.
class CustomEditor final : public Behaviour {
  public:
    bool grid = true, block = false, collector = false, generator = false;
    int c = 1;  // 1 cell, 2 blocked cell, 3 collector, 4 generator
    std::string gizmo = "gridGizmo.png";
    std::string nm = "Grid";
    bool m1 = false, m2 = false, m3 = false, m4 = false, m5 = false, m6 = false;
    SidePattern tempStorage{};
    int CollectorCounter = 0;

    // Also at creation: the board builder reads the markers while the template is still being
    // created, before any frame has run.
    void awake() override {
        wakeOnChanges();
        apply();
    }
    // The rule has nothing to do again until the marker is retagged or given a new kind: until
    // then it sleeps, so the markers cost a run nothing.
    void update() override {
        apply();
        sleepUpdates();
    }
    // A new kind after creation (a design command); applied in the next frame's update.
    void setKind(int kind) {
        c = kind;
        wakeUpdates();
    }
    // Copying fields changes nothing while nobody edits them.
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void endQuiet() override { apply(); }

    // The per-frame rule. A kind from 1 to 4 gives the marker that kind's tag and names and
    // clears the check boxes; any other kind leaves them as they are. The pattern is mirrored
    // into tempStorage in every case.
    void apply();
};

}  // namespace hm
