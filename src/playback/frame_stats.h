#pragma once

// Frame times as a game benchmark reports them: percentiles rather than an average, which hides
// the stutter, and the slowest moments of the show with what was on screen there. Shared by
// `quillfen bench` (fixed time steps) and `play --stats` (a real play).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/graph.h"
#include "platform/gl_stats.h"

namespace qf {

class Graph;

struct FrameSample {
    double time = 0.0;    // demo seconds of the frame
    double ms = 0.0;      // wall time the frame took
    GlCounts gl;          // what it asked of GL
    int64_t dropped = 0;  // refreshes it missed (real plays only)
};

struct SlowMoment {
    double time = 0.0;
    double ms = 0.0;
};

// Frame times past which a frame counts as a hitch.
inline constexpr double kHitchMs = 33.0, kLongHitchMs = 50.0;

struct FrameSummary {
    int64_t frames = 0;
    double seconds = 0.0;  // wall time of all frames
    double fps = 0.0;      // frames / seconds
    double medianMs = 0.0, p95Ms = 0.0, maxMs = 0.0;
    double passesPerFrame = 0.0, drawsPerFrame = 0.0, uploadsPerFrame = 0.0,
           uploadBytesPerFrame = 0.0, blitsPerFrame = 0.0;
    int64_t dropped = 0;
    // Frames slower than kHitchMs and kLongHitchMs (two and three refreshes of a 60 Hz
    // display): the hitches a viewer sees, which percentiles hide.
    int64_t framesOver33Ms = 0, framesOver50Ms = 0;
    // The slowest frames, slowest first, each at least a second of show apart from the others
    // so that one slow stretch is named once.
    std::vector<SlowMoment> slowest;
};

// Nearest-rank percentile (0 < p <= 100) of unsorted values; 0 for none.
double percentile(std::vector<double> values, double p);

FrameSummary summarizeFrames(const std::vector<FrameSample>& frames, int slowestCount = 5);

// The figures of summarizeFrames gathered as the frames come, in fixed memory however long a
// play runs: frame times in a histogram whose bins are 0.5 % wide (so percentiles are within
// 0.5 %; the rest is exact), sums for the per-frame figures, and the slowest frame of each
// second of the show, from which the slowest moments are picked.
class FrameTally {
public:
    // Allocates nothing.
    void add(const FrameSample& frame);
    FrameSummary summary(int slowestCount = 5) const;

    // Frame times the histogram tells apart: 1 microsecond to 100 seconds, bins growing by
    // kBinRatio; times outside fall into the end bins.
    static constexpr double kLeastMs = 1e-3, kMostMs = 1e5, kBinRatio = 1.005;
    static constexpr int kBins = 3694;  // log(kMostMs / kLeastMs) / log(kBinRatio), rounded up
    // Seconds of show with a slowest frame each: the longest show (later times share the last).
    static constexpr int kSeconds = kMaxShowSeconds + 2;

    FrameTally();

private:
    double percentileMs(double p) const;

    std::array<int64_t, kBins> bins_{};
    std::array<SlowMoment, kSeconds> slowest_{};
    FrameSummary totals_;  // counts and sums, per frame in summary()
    GlCounts gl_;
    double leastMs_ = 0.0;
};

// The lines both reports share: frame-time percentiles, GL work per frame and the slowest
// moments, each followed by describeMoment(time) (what was on screen then).
std::string formatFrameSummary(const FrameSummary& summary,
                               const std::function<std::string(double)>& describeMoment);

// The operators of the clips active at demo time t, by item number and class name, in track
// order: what a slow moment showed.
struct ClipOnScreen {
    int32_t item = 0;
    std::string className;
};
std::vector<ClipOnScreen> clipsOnScreen(const Graph& graph, double t);
std::string describeClipsOnScreen(const Graph& graph, double t);

// Refreshes of a display at refreshHz that showed the previous frame again because this one took
// intervalSeconds: 0 for a frame on time.
int64_t droppedRefreshes(double intervalSeconds, double refreshHz);

}  // namespace qf
