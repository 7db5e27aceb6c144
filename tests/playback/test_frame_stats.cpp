// The figures of a play gathered as its frames come: the same as a summary of every frame kept,
// percentiles within a bin's width, in memory that does not grow however long the play runs.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include "playback/frame_stats.h"

namespace qf {
namespace {

// Two minutes of frames at 60 a second, 14 to 20 ms each, with a few slow moments, two of them
// within a second of each other.
std::vector<FrameSample> aPlay() {
    std::vector<FrameSample> frames;
    for (int i = 0; i < 120 * 60; ++i) {
        FrameSample f;
        f.time = i / 60.0;
        f.ms = 14.0 + (i * 7919 % 600) / 100.0;
        f.gl.draws = 5 + i % 3;
        f.gl.passes = 2;
        f.gl.uploadBytes = i % 10 == 0 ? 4096 : 0;
        f.dropped = f.ms > 16.67 ? 1 : 0;
        frames.push_back(f);
    }
    for (const auto& [second, ms] :
         {std::pair{3.5, 80.0}, std::pair{50.2, 90.0}, std::pair{50.9, 85.0}, std::pair{77.0, 40.0},
          std::pair{100.1, 60.0}, std::pair{118.0, 30.0}})
        frames[static_cast<size_t>(second * 60)].ms = ms;
    return frames;
}

TEST(FrameTally, SummarisesAsAllFramesKeptDo) {
    const std::vector<FrameSample> frames = aPlay();
    FrameTally tally;
    for (const FrameSample& f : frames) tally.add(f);
    const FrameSummary kept = summarizeFrames(frames), tallied = tally.summary();

    EXPECT_EQ(tallied.frames, kept.frames);
    EXPECT_DOUBLE_EQ(tallied.seconds, kept.seconds);
    EXPECT_DOUBLE_EQ(tallied.fps, kept.fps);
    EXPECT_EQ(tallied.maxMs, kept.maxMs);
    EXPECT_EQ(tallied.dropped, kept.dropped);
    // 80, 90, 85, 40 and 60 ms are hitches; 30 ms is none, and only 40 ms is a short one.
    EXPECT_EQ(kept.framesOver33Ms, 5);
    EXPECT_EQ(kept.framesOver50Ms, 4);
    EXPECT_EQ(tallied.framesOver33Ms, kept.framesOver33Ms);
    EXPECT_EQ(tallied.framesOver50Ms, kept.framesOver50Ms);
    EXPECT_DOUBLE_EQ(tallied.drawsPerFrame, kept.drawsPerFrame);
    EXPECT_DOUBLE_EQ(tallied.passesPerFrame, kept.passesPerFrame);
    EXPECT_DOUBLE_EQ(tallied.uploadBytesPerFrame, kept.uploadBytesPerFrame);
    EXPECT_NEAR(tallied.medianMs, kept.medianMs, kept.medianMs * 0.005);
    EXPECT_NEAR(tallied.p95Ms, kept.p95Ms, kept.p95Ms * 0.005);
    ASSERT_EQ(tallied.slowest.size(), kept.slowest.size());
    for (size_t i = 0; i < kept.slowest.size(); ++i) {
        EXPECT_EQ(tallied.slowest[i].time, kept.slowest[i].time) << i;
        EXPECT_EQ(tallied.slowest[i].ms, kept.slowest[i].ms) << i;
    }
    EXPECT_EQ(kept.slowest[0].ms, 90.0);
    EXPECT_EQ(kept.slowest[1].ms, 80.0) << "50.9 s is within a second of 50.2 s";

    // The bins reach the longest time told apart; an empty tally names no moment.
    EXPECT_GE(FrameTally::kLeastMs * std::pow(FrameTally::kBinRatio, FrameTally::kBins),
              FrameTally::kMostMs);
    FrameTally none;
    EXPECT_EQ(none.summary().frames, 0);
    EXPECT_TRUE(none.summary().slowest.empty());
}

TEST(FrameTally, AddingFramesTakesNoMemory) {
    FrameTally tally;
    FrameSample f;
    f.ms = 16.7;
    tally.add(f);
    const size_t before = mallinfo2().uordblks;
    // A day of frames at 60 a second would be 5 million; a tenth of that, through every second
    // of the show.
    for (int i = 0; i < 500000; ++i) {
        f.time = (i % 9684) / 60.0;
        f.ms = 1.0 + i % 97;
        tally.add(f);
    }
    EXPECT_EQ(mallinfo2().uordblks, before);
    EXPECT_EQ(tally.summary().frames, 500001);
}

}  // namespace
}  // namespace qf
