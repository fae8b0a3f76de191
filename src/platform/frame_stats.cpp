/*
 * Picks percentiles out of timing samples and formats the collected frames as a text table. For
 * each table row, report() has percentile() copy one measure out of the frames and pass the copy
 * to nearestRankPercentile(), so the sorting leaves the frames in order.
 */
#include "platform/frame_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hm {

std::int64_t nearestRankPercentile(std::vector<std::int64_t>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double clamped = std::clamp(p, 0.0, 100.0);
    // Rounding up gives a rank counted from 1: with 8 values, p = 50 gives rank 4 (index 3) and p
    // = 99 gives ceil(7.92) = 8 (index 7).
    const auto rank =
        static_cast<std::size_t>(std::ceil(clamped / 100.0 * static_cast<double>(values.size())));
    // Rank 0 comes from p = 0; subtracting 1 from it would wrap round, so it takes the smallest
    // value.
    return values[rank == 0 ? 0 : rank - 1];
}

std::string FrameStats::report() const {
    struct Row {
        const char* name;
        std::int64_t (*measure)(const Frame&);
    };
    static constexpr Row kRows[] = {
        {"events", [](const Frame& f) { return f.events; }},
        {"step", [](const Frame& f) { return f.step; }},
        {"paint", [](const Frame& f) { return f.paint; }},
        {"own part", [](const Frame& f) { return f.events + f.step + f.paint; }},
        {"show", [](const Frame& f) { return f.show; }},
        {"frame", [](const Frame& f) { return f.whole; }},
        {"cpu", [](const Frame& f) { return f.cpu; }},
        {"game cpu", [](const Frame& f) { return f.gameCpu; }},
    };
    std::string out = "frame stats: " + std::to_string(frames_.size()) +
                      " frames (milliseconds)\n           p50      p99\n";
    for (const Row& r : kRows) {
        char line[96];
        std::snprintf(line, sizeof line, "%-9s %7.3f  %7.3f\n", r.name,
                      static_cast<double>(percentile(50, r.measure)) / 1e6,
                      static_cast<double>(percentile(99, r.measure)) / 1e6);
        out += line;
    }
    std::int64_t cpu = 0, gameCpu = 0;
    for (const Frame& f : frames_) cpu += f.cpu, gameCpu += f.gameCpu;
    // With no frames both sums are 0, and dividing by 1 prints 0.000 instead of a NaN.
    const double n = frames_.empty() ? 1.0 : static_cast<double>(frames_.size());
    char line[128];
    std::snprintf(line, sizeof line, "cpu per frame: %.3f process, %.3f game thread\n",
                  static_cast<double>(cpu) / n / 1e6, static_cast<double>(gameCpu) / n / 1e6);
    out += line;
    return out;
}

}  // namespace hm
