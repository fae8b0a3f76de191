#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hm {

// The window's per-frame timing log (--frame-stats): for each frame how long the events, the
// game's step and its paint (the scene drawn into the canvas) took, their sum (the game's own
// part of the frame), the hand-over of the picture to the display, the whole frame from start
// to start, and the CPU time over it, of the whole process and of the game's own thread, which
// show whether the wait between frames sleeps or spins (the process's figure also holds what a
// software renderer's threads draw for the display).
class FrameStats {
  public:
    struct Frame {
        std::int64_t events = 0, step = 0, paint = 0;  // nanoseconds
        std::int64_t show = 0;                         // the display's part
        std::int64_t whole = 0;                        // start to next start
        std::int64_t cpu = 0;                          // process CPU time over the whole frame
        std::int64_t gameCpu = 0;                      // the game thread's CPU time over it
    };

    void add(const Frame& f) { frames_.push_back(f); }
    const std::vector<Frame>& frames() const { return frames_; }

    // The nearest-rank percentile (0 to 100) of one measure over the frames, 0 when none.
    template <class Measure>
    std::int64_t percentile(double p, Measure measure) const;

    // Lines of "name  p50  p99" in milliseconds for events, step, paint, own part, show, frame
    // and the two CPU times, after a line with the number of frames; then the CPU time per frame
    // over all the frames (their sum divided by their number), of the process and of the game.
    std::string report() const;

  private:
    std::vector<Frame> frames_;
};

// The nearest-rank percentile of values (sorted in place): 0 when empty.
std::int64_t nearestRankPercentile(std::vector<std::int64_t>& values, double p);

template <class Measure>
std::int64_t FrameStats::percentile(double p, Measure measure) const {
    std::vector<std::int64_t> values;
    values.reserve(frames_.size());
    for (const Frame& f : frames_) values.push_back(measure(f));
    return nearestRankPercentile(values, p);
}

}  // namespace hm
