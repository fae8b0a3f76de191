/*
 * Tests the headless host: scripted input, stepping until a condition holds, world-space pointer
 * events and the picture recorded on a canvas. The input tests put a recorder or a
 * pointer-following behaviour in the scene and check what it saw once frames were stepped. The
 * canvas test attaches a recording canvas to the host and reads the drawn items back after each
 * step.
 */
#include <gtest/gtest.h>

#include "input_recorder.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/render_components.hpp"

using namespace hm;
using namespace hm::test;

namespace {

TEST(HeadlessHost, ScriptGivesEachEdgeOnItsFrame) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessHost runner(world);
    using K = PointerEvent::Kind;
    // Added out of order on purpose: the runner keeps them by frame.
    runner.add(
        {{6, K::Up, {50, 60}}, {2, K::Down, {10, 20}}, {4, K::Move, {30, 40}}, {3, K::Return, {}}});
    runner.stepFrames(8);
    // One row per stepped frame: the frame, went-down, is-down, went-up, Return, then the pointer
    // position. Frames without an event repeat the last position, so frame 7 still shows {50, 60}
    // after the release.
    const std::vector<Seen> expected = {
        {0, false, false, false, false, {0, 0}},  {1, false, false, false, false, {0, 0}},
        {2, true, true, false, false, {10, 20}},  {3, false, true, false, true, {10, 20}},
        {4, false, true, false, false, {30, 40}}, {5, false, true, false, false, {30, 40}},
        {6, false, false, true, false, {50, 60}}, {7, false, false, false, false, {50, 60}},
    };
    EXPECT_EQ(seen, expected);
}

TEST(HeadlessHost, LateEventsApplyOnTheNextFrameInScriptOrder) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessHost runner(world);
    runner.stepFrames(3);
    using K = PointerEvent::Kind;
    // Frame 1 is already past: the press lands on frame 3, where the move after it wins.
    runner.add({{1, K::Down, {5, 5}}, {3, K::Move, {7, 8}}, {4, K::Up, {7, 9}}});
    runner.tap(6, {9, 9});
    runner.stepFrames(5);
    // Frame 3 shows the press edge together with {7, 8}: two events that apply on one frame are
    // merged into one input state, and the later position replaces the earlier.
    const std::vector<Seen> expected = {
        {3, true, true, false, false, {7, 8}},   {4, false, false, true, false, {7, 9}},
        {5, false, false, false, false, {7, 9}}, {6, true, true, false, false, {9, 9}},
        {7, false, false, true, false, {9, 9}},
    };
    EXPECT_EQ(std::vector<Seen>(seen.begin() + 3, seen.end()), expected);
}

TEST(HeadlessHost, RunUntilStopsOnTheFrameThePredicateHolds) {
    World world;
    std::vector<Seen> seen;
    addRecorder(world, seen);
    HeadlessHost runner(world);
    runner.tap(10, {1, 2});
    // The empty check matters because the condition may be tested before any frame has been
    // recorded, when back() would be undefined.
    auto released = [&] { return !seen.empty() && seen.back().wentUp; };
    EXPECT_FALSE(runner.runUntil(released, 5));
    EXPECT_EQ(world.frameCount(), 5);
    EXPECT_TRUE(runner.runUntil(released, 100));
    // The tap presses on frame 10 and releases on 11, so the second call steps frames 5 to 11 and
    // stops there, well short of its limit.
    EXPECT_EQ(seen.back().frame, 11);
    EXPECT_EQ(world.frameCount(), 12);
    EXPECT_TRUE(runner.runUntil(released, 100)) << "already holds: no frame is stepped";
    EXPECT_EQ(world.frameCount(), 12);
}

}  // namespace

namespace {

// Follows the pointer: placed where it went down, moved while held, counted when released.
struct Follower : Behaviour {
    int releases = 0;
    void update() override {
        const Input& in = world().input();
        // On the release frame both flags are false, so the object stays where the last held frame
        // put it.
        if (in.pointerWentDown || in.pointerIsDown)
            gameObject().setPosition(toVec3(world().camera().screenToWorld(in.pointerScreen)));
        if (in.pointerWentUp) ++releases;
    }
};

}  // namespace

// Scripted world points are stored as they are and pass through the camera on the frame they
// apply, so a script stays correct when the camera moves in between.
TEST(HeadlessHost, WorldPointsBecomeScreenPointsThroughTheCameraWhenTheyApply) {
    World world;
    world.camera().position = {6.0f, 10.6f, -10.0f};
    world.camera().halfHeight = 10.0f;
    GameObject& f =
        world.scene().instantiate(Template{"f", [](GameObject& o) { o.add<Follower>(); }});
    HeadlessHost host(world);
    // The trailing true marks the point as world coordinates, not screen coordinates.
    host.add({1, PointerEvent::Kind::Down, {4.62f, 14.57f}, true});
    host.add({2, PointerEvent::Kind::Move, {7.38f, 9.0f}, true});
    // Two steps are needed: the first runs frame 0, which has no event, and the second runs frame
    // 1 with the press.
    host.step();
    host.step();
    EXPECT_NEAR(f.position().x, 4.62f, 1e-3f);
    EXPECT_NEAR(f.position().y, 14.57f, 1e-3f);
    // Had the move been converted when it was added, its screen point would now read back 2 units
    // too far right, at 9.38 instead of 7.38.
    world.camera().position.x = 8.0f;  // the camera moves before the next event applies
    host.step();
    EXPECT_NEAR(f.position().x, 7.38f, 1e-3f);
    EXPECT_NEAR(f.position().y, 9.0f, 1e-3f);
    host.tapWorld(3, {6.0f, 10.6f});
    // The tap presses on frame 3 and releases on frame 4, so both frames must run before the
    // release is counted.
    host.stepFrames(2);
    EXPECT_EQ(f.get<Follower>()->releases, 1);
}

TEST(RecordingCanvas, ListsWhatIsShownBackToFrontAndLeavesOutWhatIsHidden) {
    World world;
    // The inner lambda copies the pointer arguments, not the text; that works because the callers
    // pass string literals.
    auto sprite = [&](const char* name, const char* shape, const char* layer,
                      int order) -> GameObject& {
        return world.scene().instantiate(Template{name, [=](GameObject& o) {
                                                      auto& sr = o.add<SpriteRenderer>();
                                                      sr.sprite = shape;
                                                      sr.layer = layer;
                                                      sr.order = order;
                                                      sr.color = {255, 255, 255, 255};
                                                  }});
    };
    // The sprites are made out of drawing order on purpose. ModuleLayer must come before TopLayer,
    // and within ModuleLayer order 1 must come before order 2, so creation order cannot produce
    // the expected list.
    sprite("top", "circle", "TopLayer", 0);
    sprite("module", "hexagon", "ModuleLayer", 2);
    sprite("under", "ring", "ModuleLayer", 1);
    GameObject& hidden = sprite("hidden", "arrow", "UI", 0);
    // There are two ways to hide something, and both must keep it off the canvas: disabling just
    // the renderer here, and deactivating the whole object below.
    hidden.get<SpriteRenderer>()->setEnabled(false);
    GameObject& gone = sprite("inactive", "dot", "UI", 0);
    gone.setActive(false);
    world.scene().instantiate(
        Template{"label", [](GameObject& o) { o.add<TextLabel>().text = "12"; }});

    // Declared before the host, which is given its address, so the canvas is destroyed after the
    // host.
    RecordingCanvas canvas(200, 300);
    HeadlessHost host(world);
    host.setCanvas(&canvas);
    world.camera().position = {0, 0, -10};  // the sprites stand at the origin: in view
    host.step();
    std::vector<std::string> order;
    for (const DrawNote& n : canvas.items()) order.push_back(n.object + ":" + n.name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"under:ring", "module:hexagon", "top:circle", "label:12"}));
    EXPECT_FALSE(canvas.drew("hidden", "arrow"));
    // An index of -1 means that nothing was drawn for that object.
    EXPECT_EQ(canvas.indexOf("inactive"), -1);
    EXPECT_GT(canvas.shapes(), 0u);
    EXPECT_EQ(world.camera().screenWidth, 200) << "the camera is fitted to the canvas";

    hidden.get<SpriteRenderer>()->setEnabled(true);
    host.step();
    EXPECT_TRUE(canvas.drew("hidden", "arrow")) << "each frame's picture replaces the last";
    // Four items from the first picture plus the arrow; a canvas that kept the old picture would
    // hold nine.
    EXPECT_EQ(canvas.items().size(), 5u);
}
