// The frame loop against a scripted clock: where the show ends, how positions become demo
// times, and that the feed and the clips run every frame.

#include <gtest/gtest.h>

#include <deque>

#include "array/array_operator.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "platform/gl_api.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/frame_loop.h"
#include "playback/music_stream.h"
#include "support/gl_test.h"
#include "support/small_shows.h"

namespace qf {
namespace {

// Plays the given positions, one per frame, then stops.
class ScriptedClock : public PlaybackClock {
public:
    explicit ScriptedClock(std::deque<double> positions) : positions_(std::move(positions)) {}
    void startAt(double) override { started_ = true; }
    double positionSeconds() const override {
        const double p = positions_.empty() ? last_ : positions_.front();
        positions_.empty() ? void() : positions_.pop_front();
        last_ = p;
        return p;
    }
    bool isPlaying() const override { return started_ && !positions_.empty(); }
    // The script is the whole story: keys have no say.
    void setPaused(bool) override {}
    bool paused() const override { return false; }
    void seek(double) override {}

private:
    mutable std::deque<double> positions_;
    mutable double last_ = 0;
    bool started_ = false;
};

TEST(FrameTime, TruncatesToWholeMilliseconds) {
    struct Case {
        double seconds;
        int64_t ms;
        float t;
    };
    const Case cases[] = {
        {1.0009, 1000, 1.0f}, {161.4, 161400, 161.4f}, {161.401, 161401, 161.401f},
        {0.0, 0, 0.0f},       {-0.5, 0, 0.0f},         {57.6029, 57602, 57.602f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncateToMs(c.seconds), c.ms) << c.seconds;
        EXPECT_EQ(demoTimeOfMs(c.ms), c.t) << c.seconds;
    }
}

using FrameLoopTest = testing::GlTest;

const std::string kBindings = testing::kBindingsToSettingsAndAudio;
const std::string kClearingShow = testing::clearingShow();

TEST_F(FrameLoopTest, EndsOncePastTheShowsEndAndDrawsTheEndItself) {
    auto show = testing::loadShowSource(kClearingShow + "length: 161.4\n");
    ScriptedClock clock({161.399, 161.400, 161.4009, 161.401, 162.0});
    std::vector<float> times;
    const FrameLoopResult result =
        runFrameLoop(*show.graph, testing::testWindow(), clock, nullptr, show.graph->lengthMs,
                     [&](float t) { times.push_back(t); });
    EXPECT_EQ(result.end, FrameLoopResult::End::DemoTime);
    EXPECT_EQ(times, (std::vector<float>{161.399f, 161.4f, 161.4f}));
    EXPECT_EQ(result.lastTime, 161.4f);
    const auto picture = testing::readPixels(testing::kTestScreen, testing::kTestScreen);
    EXPECT_EQ(picture.at(3, 3)[2], 0x60) << "the clip cleared the window";
}

TEST_F(FrameLoopTest, EndsWhenTheMusicStopsAndRepeatsEqualPositions) {
    auto show = testing::loadShowSource(kClearingShow);
    ScriptedClock clock({1.0009, 1.0009, 2.5});
    std::vector<float> times;
    const FrameLoopResult result = runFrameLoop(*show.graph, testing::testWindow(), clock, nullptr,
                                                show.graph->lengthMs, [&](float t) {
                                                    times.push_back(t);
                                                    EXPECT_EQ(show.graph->context.getTime(), t);
                                                });
    EXPECT_EQ(result.end, FrameLoopResult::End::MusicStopped);
    EXPECT_EQ(result.frames, 3);
    EXPECT_EQ(times, (std::vector<float>{1.0f, 1.0f, 2.5f}));
}

TEST_F(FrameLoopTest, HandsTheFeedTheMusicAtTheStartOfEachFrame) {
    auto show = testing::loadShowSource(kClearingShow);
    // One second of music whose left + right is the frame number.
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i) samples.insert(samples.end(), {float(i), 0.0f});
    const MusicStream music = MusicStream::fromSamples(1000, std::move(samples));
    AudioFeed feed(music, show.graph->audioTarget);
    ScriptedClock clock({0.05, 0.5});
    std::vector<float> firstValues;
    runFrameLoop(
        *show.graph, testing::testWindow(), clock, &feed, show.graph->lengthMs,
        [&](float) { firstValues.push_back(asArray(show.graph->audioTarget)->getArray()[0]); });
    // Blocks of 20 frames at 1 kHz: at 0.05 s the newest boundary is frame 40, at 0.5 s 500.
    EXPECT_EQ(firstValues, (std::vector<float>{40.0f, 500.0f}));
}

// A history fed by the music: the sum of each audio block goes into a FIFO, and the FIFO is
// summed. Each block must enter the history once, however often frames are drawn: a renderer
// that delivered the block on every frame made the history run faster above 50 fps.
const std::string kHistoryShow =
    "nodes:\n"
    "  - {class: FloatOperator, name: settings}\n"
    "  - {class: ArrayConstant, name: audio, count: 4}\n"
    "  - {class: Sum, name: block, range: [0, 4]}\n"
    "  - {class: ArrayFIFO, name: history, length: 512}\n"
    "  - {class: Sum, name: total, range: [0, 512]}\n"
    "  - {class: RenderTarget, name: screen, mode: 0, clearFlags: 1}\n"
    "timeline:\n"
    "  - - {node: screen, start: 0, end: 1000}\n"
    "crossLinks:\n"
    "  - {consumer: block, producer: audio, position: 0}\n"
    "  - {consumer: history, producer: block, position: 0}\n"
    "  - {consumer: total, producer: history, position: 0}\n" +
    kBindings;

TEST_F(FrameLoopTest, MusicHistoriesAdvanceOncePerBlockAtAnyFrameRate) {
    // Two seconds of music whose left + right is 1 everywhere: each block sums to 4.
    const MusicStream music = MusicStream::fromSamples(1000, std::vector<float>(4000, 0.5f));
    auto historyAfterTwoSeconds = [&](double fps, bool throughTheLoop) {
        auto show = testing::loadShowSource(kHistoryShow);
        auto* total = static_cast<FloatOperator*>(show.graph->item(5));
        AudioFeed feed(music, show.graph->audioTarget);
        std::deque<double> positions;
        for (int i = 0; i * (1.0 / fps) < 2.0; ++i) positions.push_back(i / fps + 1e-9);
        if (throughTheLoop) {
            ScriptedClock clock(positions);
            runFrameLoop(*show.graph, testing::testWindow(), clock, &feed, show.graph->lengthMs,
                         [&](float) { total->getValue(); });
        } else {
            for (double position : positions) {
                drawShowFrameAt(*show.graph, &feed, position);
                total->getValue();
            }
        }
        return total->getValue();
    };
    // Blocks of 20 ms: the boundaries at 20, 40, ... 1980 ms, each entering the history once.
    const float played = historyAfterTwoSeconds(60, true);
    EXPECT_EQ(played, 99 * 4.0f);
    // Below 50 frames a second some blocks are never reached by a frame, in play as in render.
    for (double fps : {60.0, 120.0, 240.0})
        EXPECT_EQ(historyAfterTwoSeconds(fps, false), played) << fps << " frames per second";
    EXPECT_EQ(historyAfterTwoSeconds(120, true), played);
}

}  // namespace
}  // namespace qf
