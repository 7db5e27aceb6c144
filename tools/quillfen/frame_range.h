#pragma once

// The frames of a render at a fixed rate: how many lie between two times and where each one falls
// in the music. render, bench, the moments of a contact sheet and the frames replayed before a
// late start all count and place their frames by it.

#include <cmath>
#include <cstdint>
#include <optional>

namespace qf::cli {

// How near (in frames) a time must be to a frame of a render from 0 to count as that frame:
// times printed with a few decimals, such as a split render's ranges, still land on their frames.
inline constexpr double kGridTolerance = 1e-6;

// The music position at which a time in seconds is drawn: a nanosecond later, so that a decimal
// time lands on its own millisecond when a frame truncates it (1.001 * 1000 alone gives
// 1000.99...).
inline double musicPositionOf(double seconds) {
    return seconds + 1e-9;
}

class FrameRange {
public:
    // The frames at fps from `from` that fit before `to`: (to - from) * fps, rounded down, and a
    // frame short of a whole one by no more than the tolerance counts.
    static FrameRange between(double from, double to, int32_t fps) {
        const double frames = std::floor((to - from) * fps + kGridTolerance);
        return FrameRange(from, fps, frames > 0 ? static_cast<int64_t>(frames) : 0);
    }
    // The one frame at a moment.
    static FrameRange at(double moment, int32_t fps) { return FrameRange(moment, fps, 1); }

    double from() const { return from_; }
    int32_t fps() const { return fps_; }
    int64_t count() const { return count_; }

    // Frame i's music position: 0 is the first frame, count() - 1 the last, and negative ones the
    // frames before it. A range that starts on the grid of a render from 0 takes that render's
    // frames, so the pieces of a split render add up to the whole.
    double position(int64_t i) const {
        return musicPositionOf(onGrid_ ? (gridIndex_ + static_cast<double>(i)) / fps_
                                       : from_ + static_cast<double>(i) / fps_);
    }
    // The frames a render from 0 draws before the first one.
    int64_t framesBefore() const {
        return onGrid_ ? static_cast<int64_t>(gridIndex_)
                       : static_cast<int64_t>(std::floor(from_ * fps_ + kGridTolerance));
    }
    // The first frame's number in a render from 0, when the range starts on its grid.
    std::optional<int64_t> gridIndex() const {
        if (!onGrid_) return std::nullopt;
        return static_cast<int64_t>(gridIndex_);
    }

private:
    FrameRange(double from, int32_t fps, int64_t count)
        : from_(from),
          fps_(fps),
          count_(count),
          gridIndex_(std::round(from * fps)),
          onGrid_(std::abs(from * fps - gridIndex_) < kGridTolerance) {}

    double from_;
    int32_t fps_;
    int64_t count_;
    double gridIndex_;  // the nearest frame of a render from 0
    bool onGrid_;
};

}  // namespace qf::cli
