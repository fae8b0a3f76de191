// How long each kind of activation lasts, what it reports and in which order, measured on
// single activations at the rates of play and of fast play.
#include <gtest/gtest.h>

#include "module_rig.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "modules/push_pull.hpp"
#include "platform/render_components.hpp"

using namespace hm;
using namespace hm::test;

namespace {

struct Rates {
    const char* name;
    float speed, pauseTime, pauseTime2;
};
const Rates kPlay{"play", 5, 0.3f, 0.14f};
const Rates kFast{"fast play", 10, 0.02f, 0.08f};

// What an activation waits before it acts.
enum class Wait { Full, Half, Idle };

struct TimingCase {
    const char* name;
    std::string arrangement;  // module 1 is the one activated
    std::vector<LevelCell> blocks;
    Wait wait;
    float travel;        // world units moved, or 1 for a turn; 0 for an idle
    const char* sound;   // the one sound each activation makes, "" for none
    bool movesBlock;     // the first block is moved or turned and then snapped
    bool switchBetween;  // switch the module between the two activations, so it acts again
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

double expectedSeconds(const TimingCase& c, const Rates& r) {
    switch (c.wait) {
        case Wait::Idle:
            return r.pauseTime2;
        case Wait::Half:
            return r.pauseTime / 2 + c.travel / r.speed;
        case Wait::Full:
            break;
    }
    return r.pauseTime + c.travel / r.speed;
}

class ActivationTiming : public testing::TestWithParam<TimingCase> {};

// Each activation of a module is timed from Activate to its Finished; the second activation of
// the same module must wait and act exactly as long as the first.
TEST_P(ActivationTiming, LastsItsWaitPlusItsActionAndFinishesOnce) {
    const TimingCase& c = GetParam();
    for (const Rates& r : {kPlay, kFast}) {
        SCOPED_TRACE(r.name);
        ModuleRig rig(workbench(), c.arrangement);
        rig.run().speed = r.speed;
        rig.run().pauseTime = r.pauseTime;
        rig.run().pauseTime2 = r.pauseTime2;
        std::vector<GameObject*> blocks;
        for (LevelCell b : c.blocks) blocks.push_back(&rig.block(b.k, b.j, sides({1})));
        int finished = 0;
        rig.s.logic().gameObject().add<Spy>(std::vector<std::string>{"Finished"},
                                            [&](const std::string&) { ++finished; });
        std::vector<std::string> snaps;
        if (c.movesBlock)
            blocks.at(0)->add<Spy>(std::vector<std::string>{"SetOrder", "SetPos"},
                                   [&](const std::string& m) { snaps.push_back(m); });
        GameObject& u = rig.unit(1);

        for (int activation = 1; activation <= 2; ++activation) {
            SCOPED_TRACE("activation " + std::to_string(activation));
            if (activation == 2 && c.switchBetween) rig.scene().send(u, "Switch");
            snaps.clear();
            const int before = finished;
            rig.scene().send(u, "Select");
            rig.scene().send(u, "Activate");
            const int frames = stepUntil(
                rig.s, [&] { return finished > before; }, 600);
            ASSERT_GE(frames, 0) << "no Finished";
            EXPECT_NEAR(frames * GameSession::kFrame, expectedSeconds(c, r),
                        1.5 * GameSession::kFrame);
            EXPECT_FALSE(rig.run().onMove);
            for (int i = 0; i < 30; ++i) rig.s.step();
            EXPECT_EQ(finished, activation) << "one Finished per activation";
            if (c.movesBlock) {
                EXPECT_EQ(snaps, (std::vector<std::string>{"SetOrder", "SetPos"}));
            }
            if (*c.sound) {
                EXPECT_EQ(rig.sounds(c.sound), activation) << c.sound;
            }
        }
        EXPECT_FALSE(rig.run().error);
    }
}

const float kCell = board::kCellStep;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, ActivationTiming, testing::Values(
    // Pushes the block one cell, then, switched, pulls it back.
    TimingCase{"PushPull", entry("PushPull", 0, 1, true, 1, 2, 3), {{2, 4}}, Wait::Full, kCell,
               "ServoPlay", true, true},
    // Shifts the block one cell, then, switched, pulls it back from two cells ahead.
    TimingCase{"Mover", entry("Mover", 0, 1, true, 1, 2, 3), {{2, 4}}, Wait::Full, kCell,
               "ServoMoverPlay", true, true},
    // Sweeps the block on, and again: its marker turned with it onto the block's new cell.
    TimingCase{"Rotator", entry("Rotator", 0, 1, true, 1, 2, 6), {{2, 7}}, Wait::Full, 1,
               "ServoPlay", true, false},
    TimingCase{"Rotator with nothing to carry", entry("Rotator", 0, 1, true, 1, 2, 6), {},
               Wait::Full, 1, "ServoPlay", false, false},
    TimingCase{"Spinner", entry("Spinner", 0, 1, true, 1, 2, 5), {{2, 6}}, Wait::Full, 1,
               "ServoSpinPlay", true, false},
    // Flips the pusher ahead and back.
    TimingCase{"Switcher", joined({entry("Switcher", 0, 1, true, 1, 2, 5),
                                   entry("PushPull", 60, 2, true, 1, 2, 6)}),
               {}, Wait::Half, 1, "SwitchChangePlay", false, false},
    TimingCase{"idle PushPull", entry("PushPull", 0, 1, true, 1, 2, 3), {}, Wait::Idle, 0, "",
               false, false},
    TimingCase{"Switcher with a free block ahead", entry("Switcher", 0, 1, true, 1, 2, 5),
               {{2, 6}}, Wait::Idle, 0, "", false, false}), caseName<TimingCase>);
// clang-format on

// The arm's end stays on the object all the way, and the object covers Logic.speed world units
// per second.
TEST(PushPullMotion, TheArmRidesOnTheObjectAtTheRunSpeed) {
    ModuleRig rig(workbench(), entry("PushPull", 0, 1, true, 1, 2, 3));
    GameObject& b = rig.block(2, 4, sides({1}));
    GameObject& u = rig.unit(1);
    auto& pp = rig.kind<PushPull>(1);
    ASSERT_NE(pp.lineRend, nullptr);
    rig.scene().send(u, "Select");
    rig.scene().send(u, "Activate");
    ASSERT_GE(stepUntil(
                  rig.s, [&] { return b.position().y > at(2, 4).y + 0.2f; }, 120),
              0);
    for (int f = 0; f < 5; ++f) {
        const float before = b.position().y;
        rig.s.step();
        EXPECT_NEAR(b.position().y - before, rig.run().speed * GameSession::kFrame, 1e-4f);
        // The module stands unturned, so its frame is the board's shifted to its centre.
        const Vec3 arm = pp.lineRend->points[1];
        EXPECT_NEAR(arm.x, b.position().x - u.position().x, 1e-4f);
        EXPECT_NEAR(arm.y, b.position().y - u.position().y - PushPull::kArmShort, 1e-4f);
        EXPECT_TRUE(pp.lineRend->enabled());
    }
}

}  // namespace

namespace {

// The tutorials restore modules that the player may have left selected.
TEST(Restore, EveryKindComesBackDeselected) {
    for (const char* kind : {"PushPull", "Mover", "Rotator", "Spinner", "Switcher"}) {
        SCOPED_TRACE(kind);
        ModuleRig rig(workbench(), entry(kind, 0, 1, true, 1, 2, 5));
        GameObject& u = rig.unit(1);
        auto& m = *u.get<Module>();
        rig.scene().send(u, "Select");
        ASSERT_TRUE(rig.lit(m.selection));
        rig.scene().send(u, "SetCurrent");
        EXPECT_FALSE(m.selected);
        EXPECT_FALSE(u.get<Flag>()->selected);
        EXPECT_FALSE(rig.lit(m.selection));
    }
}

}  // namespace
