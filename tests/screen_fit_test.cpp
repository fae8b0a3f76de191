#include "presentation/screen_fit.hpp"

#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "presentation/cam.hpp"

using namespace hm;

namespace {

// Whatever the window's size and shape, the whole band is on screen and no more is shown than
// needed to get it there; the text of the band stays large enough to read at the sizes the
// game is played at.
TEST(ScreenFit, TheWholeBandIsVisibleAtEverySizeAndShape) {
    struct Case {
        int w, h;
        float minPixelsPerUnit;  // 0: no reading size promised
    };
    const Case cases[] = {
        {540, 960, 45},    // the phone shape the layout is made for
        {1920, 1080, 50},  // a desktop screen, landscape
        {1080, 1920, 90}, {1280, 720, 0}, {800, 600, 0},
        {600, 800, 0},    {320, 2000, 0},  // far taller than the band: the width decides
        {3000, 400, 0},                    // far wider: the height decides
        {1, 1, 0},        {7, 3, 0},
    };
    for (const Case& c : cases) {
        Camera cam;
        fitCamera(cam, c.w, c.h);
        const float shownH = 2 * cam.halfHeight;
        const float shownW = shownH * static_cast<float>(c.w) / static_cast<float>(c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(cam.screenWidth, c.w);
        EXPECT_EQ(cam.screenHeight, c.h);
        EXPECT_GE(shownH, kBandHeight - 1e-4f);
        EXPECT_GE(shownW, kBandWidth - 1e-3f);
        // Tight: one of the two just fits.
        EXPECT_TRUE(std::abs(shownH - kBandHeight) < 1e-3f ||
                    std::abs(shownW - kBandWidth) < 1e-3f);
        // Both band edges are inside the screen.
        for (float x : {6.0f - kBandWidth / 2, 6.0f + kBandWidth / 2}) {
            const Vec2 px = cam.worldToScreen({x, cam.position.y});
            EXPECT_GE(px.x, -0.01f);
            EXPECT_LE(px.x, static_cast<float>(c.w) + 0.01f);
        }
        if (c.minPixelsPerUnit > 0) {
            EXPECT_GE(cam.pixelsPerUnit(), c.minPixelsPerUnit);
        }
    }
}

// The camera's rule: the half-height is the screen's height over its width times 5.6338, but
// never below 10; the window's refitting gives the same.
TEST(ScreenFit, TheHalfHeightFollowsTheScreensShapeButNeverFallsBelowTen) {
    const struct {
        int w, h;
        float halfHeight;
    } cases[] = {
        {1080, 1920, 1920.0f / 1080.0f * 5.6338f},  // a little over 10
        {1536, 2048, 10},                           // not the smaller 2048 / 1536 x 5.6338
        {540, 960, 960.0f / 540.0f * 5.6338f},
        {1920, 1080, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(fitHalfHeight(c.w, c.h), c.halfHeight, 1e-4f);
        World world;
        world.camera().screenWidth = c.w;
        world.camera().screenHeight = c.h;
        world.scene().instantiate(Template{"Main Camera", [](GameObject& o) { o.add<Cam>(); }});
        EXPECT_NEAR(world.camera().halfHeight, c.halfHeight, 1e-4f);
    }
}

TEST(ScreenFit, AScreenWithoutASizeKeepsTheBandHeight) {
    EXPECT_FLOAT_EQ(fitHalfHeight(0, 0), kBandHeight / 2);
    EXPECT_FLOAT_EQ(fitHalfHeight(-5, 100), kBandHeight / 2);
    Camera cam;
    cam.screenWidth = 300;
    fitCamera(cam, 0, 480);
    EXPECT_EQ(cam.screenWidth, 300) << "no size is no new size";
}

}  // namespace
