// What lies wholly off the screen is not drawn (the scene holds every band at once); whatever
// reaches into the screen, from however far its centre stands, still is.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

TEST(Painter, OnlyWhatReachesIntoTheScreenIsDrawn) {
    // The camera at the origin, 9 units up and down, 6 left and right on a 200 x 300 canvas.
    struct Case {
        const char* name;
        Vec2 at;
        Vec2 size;  // a sprite, or (0, h) for a right-aligned label of height h
        float scale;
        bool drawn;
    } cases[] = {
        {"centre", {0, 0}, {1, 1}, 1, true},
        {"far", {50, 0}, {1, 1}, 1, false},
        {"touchesRight", {6.4f, 0}, {1, 1}, 1, true},
        {"beyondRight", {7.5f, 0}, {1, 1}, 1, false},
        {"beyondTop", {0, 10.5f}, {1, 1}, 1, false},
        {"tallFromAbove", {0, 12}, {1, 7}, 1, true},
        {"wideFromTheLeft", {-10, 0}, {9, 1}, 1, true},
        {"scaledIn", {7.2f, 0}, {1, 1}, 3, true},
        {"labelReachingIn", {8, 0}, {0, 0.5f}, 1, true},
        {"labelFar", {30, 0}, {0, 0.5f}, 1, false},
    };
    World world;
    for (const Case& c : cases) {
        world.scene().instantiate(Template{c.name,
                                           [&c](GameObject& o) {
                                               o.setLocalScale({c.scale, c.scale, 1});
                                               if (c.size.x == 0) {
                                                   auto& t = o.add<TextLabel>();
                                                   t.text = "LEVELS";
                                                   t.height = c.size.y;
                                                   t.align = TextLabel::Align::Right;
                                                   return;
                                               }
                                               auto& sr = o.add<SpriteRenderer>();
                                               sr.sprite = "rect";
                                               sr.size = c.size;
                                               sr.color = {255, 255, 255, 255};
                                           }},
                                  toVec3(c.at));
    }
    // A line across the whole screen whose two ends are both off it, and one wholly beside it.
    for (float from : {-20.0f, 20.0f}) {
        world.scene().instantiate(
            Template{from < 0 ? "lineAcross" : "lineBeside", [from](GameObject& o) {
                         auto& l = o.add<LineRenderer>();
                         l.color = {255, 255, 255, 255};
                         l.points = {Vec3{from, 1, 0}, Vec3{from < 0 ? 20.0f : 30.0f, 1, 0}};
                     }});
    }
    RecordingCanvas canvas(200, 300);
    HeadlessHost host(world);
    host.setCanvas(&canvas);
    world.camera().position = {0, 0, -10};
    world.camera().halfHeight = 9;
    host.step();
    for (const Case& c : cases) EXPECT_EQ(canvas.indexOf(c.name) >= 0, c.drawn) << c.name;
    EXPECT_GE(canvas.indexOf("lineAcross"), 0);
    EXPECT_EQ(canvas.indexOf("lineBeside"), -1);
}

}  // namespace
}  // namespace hm
