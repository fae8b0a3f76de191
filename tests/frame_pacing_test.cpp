// The window's frame pacing and its timing log, on a made-up clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_pacer.hpp"
#include "platform/frame_stats.hpp"

using namespace hm;

namespace {

constexpr std::int64_t kPeriod = 16'666'667;

// Each row: when each frame's work is done (its start is the previous wake-up), and when the
// pacer lets the next frame begin.
struct PacingCase {
    const char* name;
    bool vsync;
    std::vector<std::int64_t> workTakes;  // per frame, from its start
    std::vector<std::int64_t> wakes;      // per frame, absolute
};

TEST(FramePacer, KeepsItsCadenceStartsAgainAfterALateFrameAndLeavesVsyncAlone) {
    const std::int64_t p = kPeriod;
    const PacingCase cases[] = {
        // On time: every frame begins one period after the one before, however long the work
        // took, so the cadence never drifts.
        {"on time", false, {1'000'000, 5'000'000, 16'000'000}, {p, 2 * p, 3 * p}},
        // A frame that runs late goes straight on and starts the cadence again from its end: no
        // burst of frames to catch up.
        {"late",
         false,
         {1'000'000, 40'000'000, 1'000'000},
         {p, p + 40'000'000, 2 * p + 40'000'000}},
        // Vsync paces: a frame that took a normal time goes straight on; one that came back in
        // under half a period waits out the rest of it.
        {"vsync", true, {p, 2'000'000, p - 1'000'000}, {p, 2 * p, 3 * p - 1'000'000}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer(kPeriod, c.vsync, 0);
        std::int64_t start = 0;
        std::vector<std::int64_t> wakes;
        for (std::int64_t work : c.workTakes) {
            pacer.frameStarted(start);
            start = pacer.wakeAt(start + work);
            wakes.push_back(start);
        }
        EXPECT_EQ(wakes, c.wakes);
    }
}

TEST(FrameStats, PercentilesAreNearestRankOverTheFrames) {
    struct Case {
        std::vector<std::int64_t> values;
        double p;
        std::int64_t expected;
    };
    const Case cases[] = {
        {{}, 50, 0},
        {{7}, 99, 7},
        {{5, 1, 4, 2, 3}, 50, 3},
        {{5, 1, 4, 2, 3}, 0, 1},
        {{5, 1, 4, 2, 3}, 100, 5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 50, 5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 99, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> v = c.values;
        EXPECT_EQ(nearestRankPercentile(v, c.p), c.expected)
            << "p" << c.p << " of " << c.values.size();
    }
}

TEST(FrameStats, TheReportNamesEveryPartWithItsP50AndP99InMilliseconds) {
    FrameStats stats;
    // 100 frames, the last two slow in their step and as a whole: the p99 (the 99th value by
    // nearest rank) sees them, the p50 does not; the CPU time per frame is the sum over all.
    for (int i = 0; i < 100; ++i) {
        const bool slow = i >= 98;
        stats.add({100'000, slow ? 3'000'000 : 200'000, 400'000, 5'000'000,
                   slow ? 30'000'000 : kPeriod, slow ? 11'000'000 : 1'000'000,
                   slow ? 2'800'000 : 800'000});
    }
    const std::string r = stats.report();
    EXPECT_NE(r.find("100 frames"), std::string::npos) << r;
    EXPECT_NE(r.find("events      0.100    0.100"), std::string::npos) << r;
    EXPECT_NE(r.find("step        0.200    3.000"), std::string::npos) << r;
    EXPECT_NE(r.find("paint       0.400    0.400"), std::string::npos) << r;
    EXPECT_NE(r.find("own part    0.700    3.500"), std::string::npos) << r;
    EXPECT_NE(r.find("show        5.000    5.000"), std::string::npos) << r;
    EXPECT_NE(r.find("frame      16.667   30.000"), std::string::npos) << r;
    EXPECT_NE(r.find("cpu         1.000   11.000"), std::string::npos) << r;
    EXPECT_NE(r.find("game cpu    0.800    2.800"), std::string::npos) << r;
    EXPECT_NE(r.find("cpu per frame: 1.200 process, 0.840 game thread"), std::string::npos) << r;
}

}  // namespace
