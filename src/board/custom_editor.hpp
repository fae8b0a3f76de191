#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

namespace hm {

// Sits on every design marker of a level template: what the position holds and, for a
// generator or collector, its side pattern.
class CustomEditor : public Behaviour {
public:
    bool grid = true, block = false, collector = false, generator = false;
    int c = 1;  // 1 cell, 2 blocked cell, 3 collector, 4 generator
    std::string gizmo = "gridGizmo.png";
    std::string nm = "Grid";
    bool m1 = false, m2 = false, m3 = false, m4 = false, m5 = false, m6 = false;
    SidePattern tempStorage{};
    int CollectorCounter = 0;

    void awake() override { apply(); }
    void update() override { apply(); }
    // Copying fields changes nothing while nobody edits them.
    int quietFrames(float) const override { return kAlwaysQuiet; }
    void endQuiet() override { apply(); }
    // Tags the marker after its kind and mirrors the pattern into tempStorage.
    void apply();

private:
    int applied_ = 0;
};

}  // namespace hm
