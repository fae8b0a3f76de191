/*
 * Tests that the headless runner turns a script of pointer events into per-frame input. A recorder
 * behaviour in the world's scene copies the input it sees into a vector on each update, and the
 * tests compare that vector with the expected frames. Frames are counted from 0, and a test steps
 * them itself, so the timing is exact.
 */
#include "platform/headless/headless_runner.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "input_seen.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

struct InputRecorder : Behaviour {
    // Must be set before the first update, which dereferences it without a check.
    std::vector<Seen>* seen = nullptr;
    void update() override {
        const Input& in = world().input();
        // frameCount() already counts the frame being run.
        seen->push_back({world().frameCount() - 1, in.pointerWentDown, in.pointerIsDown,
                         in.pointerWentUp, in.returnWentDown, in.pointerScreen});
    }
};

// The recorder keeps the address of the caller's vector, so the vector has to stay alive and in
// place for as long as frames are stepped.
void addRecorder(World& world, std::vector<Seen>& seen) {
    world.scene().instantiate(Template{
        "recorder", [&seen](GameObject& root) { root.add<InputRecorder>().seen = &seen; }});
}

TEST(HeadlessRunner, ScriptGivesEachEdgeOnItsFrame) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessRunner runner(world);
    using K = PointerEvent::Kind;
    // Added out of order on purpose: the runner keeps them by frame.
    runner.add(
        {{6, K::Up, {50, 60}}, {2, K::Down, {10, 20}}, {4, K::Move, {30, 40}}, {3, K::Return, {}}});
    runner.stepFrames(8);
    // The went-down and went-up flags last one frame, while is-down holds from the press on frame
    // 2 until the release on frame 6. The pointer keeps its last position between events, and the
    // Return on frame 3 does not move it from {10, 20}.
    const std::vector<Seen> expected = {
        {0, false, false, false, false, {0, 0}},  {1, false, false, false, false, {0, 0}},
        {2, true, true, false, false, {10, 20}},  {3, false, true, false, true, {10, 20}},
        {4, false, true, false, false, {30, 40}}, {5, false, true, false, false, {30, 40}},
        {6, false, false, true, false, {50, 60}}, {7, false, false, false, false, {50, 60}},
    };
    EXPECT_EQ(seen, expected);
}

TEST(HeadlessRunner, LateEventsApplyOnTheNextFrameInScriptOrder) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessRunner runner(world);
    runner.stepFrames(3);
    using K = PointerEvent::Kind;
    // Frame 1 is already past: the press lands on frame 3, where the move after it wins.
    runner.add({{1, K::Down, {5, 5}}, {3, K::Move, {7, 8}}, {4, K::Up, {7, 9}}});
    // A tap is a press on the given frame and a release on the next, here frames 6 and 7.
    runner.tap(6, {9, 9});
    runner.stepFrames(5);
    const std::vector<Seen> expected = {
        {3, true, true, false, false, {7, 8}},   {4, false, false, true, false, {7, 9}},
        {5, false, false, false, false, {7, 9}}, {6, true, true, false, false, {9, 9}},
        {7, false, false, true, false, {9, 9}},
    };
    // Skips the snapshots of frames 0 to 2, which ran before the script was added.
    EXPECT_EQ(std::vector<Seen>(seen.begin() + 3, seen.end()), expected);
}

TEST(HeadlessRunner, RunUntilStopsOnTheFrameThePredicateHolds) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessRunner runner(world);
    runner.tap(10, {1, 2});
    auto released = [&] { return !seen.empty() && seen.back().wentUp; };
    // The limit of 5 frames runs out long before the tap on frame 10, so the call gives up after
    // stepping exactly those 5.
    EXPECT_FALSE(runner.runUntil(released, 5));
    EXPECT_EQ(world.frameCount(), 5);
    EXPECT_TRUE(runner.runUntil(released, 100));
    EXPECT_EQ(seen.back().frame, 11);
    // The release is seen on frame 11, and the count is 12 because it includes frame 0.
    EXPECT_EQ(world.frameCount(), 12);
    EXPECT_TRUE(runner.runUntil(released, 100)) << "already holds: no frame is stepped";
    EXPECT_EQ(world.frameCount(), 12);
}

}  // namespace
}  // namespace hm
