// The audio feed: block boundaries, what a delivery writes into the audio target, and when the
// frame loop's update delivers.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <limits>
#include <vector>

#include "array/array_constant.h"
#include "array/array_fft.h"
#include "core/float_operator.h"
#include "playback/audio_feed.h"
#include "playback/test_music_files.h"

namespace qf {
namespace {

using namespace qf::testing;

// Music whose left sample is the frame number and right sample 0.25, so a target element
// tells which frame it came from.
MusicStream numberedFrames(int32_t rate, int64_t frames) {
    std::vector<float> s;
    for (int64_t f = 0; f < frames; ++f) {
        s.push_back(static_cast<float>(f));
        s.push_back(0.25f);
    }
    return MusicStream::fromSamples(rate, std::move(s));
}

// A clean ArrayConstant of count elements, all `value`, as precalculation leaves it.
void makeTarget(ArrayConstant& target, int32_t count, float value = 0) {
    target.count().setValue(count);
    target.value().setValue(value);
    target.process();
}

// [SECTION] Blocks and boundaries

TEST(AudioFeed, BlockIsTheRoundedFramesOfTwentyMilliseconds) {
    struct Case {
        int32_t rate;
        int64_t block;
    } cases[] = {
        {44100, 882},  {48000, 960}, {22050, 441},
        {96000, 1920}, {8000, 160},  {11025, 220},  // 220.49999: just below the half
        {1, 1},                                     // never 0
    };
    for (const Case& c : cases) {
        const MusicStream m = MusicStream::fromSamples(c.rate, {0, 0});
        EXPECT_EQ(c.block, AudioFeed(m, nullptr).blockFrames()) << c.rate;
    }
}

TEST(AudioFeed, BoundariesFollowTheMusicsLength) {
    {  // 2 s: one boundary per block, the last exactly at the end
        const MusicStream m = MusicStream::fromSamples(44100, std::vector<float>(2 * 88200));
        const AudioFeed feed(m, nullptr);
        std::vector<int64_t> expected;
        for (int64_t b = 1; b <= 100; ++b) expected.push_back(b);
        EXPECT_EQ(expected, feed.boundaries());

        struct Case {
            int64_t position, boundary;
        } cases[] = {
            {std::numeric_limits<int64_t>::min(), 0},
            {-1, 0},
            {0, 0},
            {881, 0},
            {882, 1},
            {883, 1},
            {1763, 1},
            {1764, 2},
            {88199, 99},
            {88200, 100},
            {std::numeric_limits<int64_t>::max(), 100},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.boundary, feed.boundaryAt(c.position)) << c.position;
    }
    {  // 2.01 s: one more step, whose boundary lies past the end
        const MusicStream m = MusicStream::fromSamples(44100, std::vector<float>(2 * 88641));
        const AudioFeed feed(m, nullptr);
        ASSERT_EQ(101u, feed.boundaries().size());
        EXPECT_EQ(101, feed.boundaries().back());
        EXPECT_EQ(100, feed.boundaryAt(m.frameCount()));
    }
    {  // a show-length track: increasing from 1, about one boundary per block up to the end
        const MusicStream m = MusicStream::fromSamples(44100, std::vector<float>(2 * 44100 * 163));
        const AudioFeed feed(m, nullptr);
        const auto& b = feed.boundaries();
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(1, b.front());
        for (size_t i = 1; i < b.size(); ++i) ASSERT_LT(b[i - 1], b[i]);
        EXPECT_GE(b.back() * feed.blockFrames(), m.frameCount());
        EXPECT_GE(b.size(), 163u * 50 - 10);
    }
    {  // empty music: nothing to feed
        const MusicStream m = MusicStream::fromSamples(44100, {});
        EXPECT_TRUE(AudioFeed(m, nullptr).boundaries().empty());
    }
}

TEST(AudioFeed, FramesAtIsTheFloorOfTheTimeAndNeverNegative) {
    const MusicStream m = MusicStream::fromSamples(44100, {0, 0});
    const AudioFeed feed(m, nullptr);
    EXPECT_EQ(0, feed.framesAt(0));
    EXPECT_EQ(0, feed.framesAt(-3));
    EXPECT_EQ(0, feed.framesAt(std::nan("")));
    EXPECT_EQ(22050, feed.framesAt(0.5));
    EXPECT_EQ(22049, feed.framesAt(0.49999));
    EXPECT_GT(feed.framesAt(std::numeric_limits<double>::infinity()), int64_t{1} << 40);
}

// [SECTION] Deliveries

TEST(AudioFeed, DeliveryWritesRightPlusLeftOfConsecutiveFramesFromTheBoundary) {
    const MusicStream m = numberedFrames(44100, 20000);
    ArrayConstant target;
    makeTarget(target, 2048);
    AudioFeed feed(m, &target);

    // The content's usual target: 2048 values, i.e. 4096 interleaved floats read.
    feed.deliver(3);
    const auto a = target.getArray().elements();
    ASSERT_EQ(2048u, a.size());
    for (int32_t i = 0; i < 2048; ++i)
        ASSERT_EQ(static_cast<float>(3 * 882 + i) + 0.25f, a[static_cast<size_t>(i)]) << i;

    // Frames past the end read as silence.
    const int64_t last = 20000 / 882;  // frames 19404.. of which 596 exist
    feed.deliver(last);
    for (int32_t i = 0; i < 2048; ++i) {
        const int64_t frame = last * 882 + i;
        const float expected = frame < 20000 ? static_cast<float>(frame) + 0.25f : 0.0f;
        ASSERT_EQ(expected, a[static_cast<size_t>(i)]) << i;
    }
    feed.deliver(1000);  // wholly past the end
    for (float v : a) ASSERT_EQ(0.0f, v);

    // The count is the target's: a short array takes only as many frames.
    ArrayConstant small;
    makeTarget(small, 3);
    AudioFeed(m, &small).deliver(1);
    EXPECT_EQ(
        std::vector<float>({882.25f, 883.25f, 884.25f}),
        std::vector<float>(small.getArray().elements().begin(), small.getArray().elements().end()));
}

TEST(AudioFeed, LeftAndRightAreAddedNotAveraged) {
    const MusicStream m = MusicStream::fromSamples(50, {0.25f, -0.5f, 0.25f, -0.5f, 1, 1});
    ArrayConstant target;
    makeTarget(target, 2);
    AudioFeed feed(m, &target);
    ASSERT_EQ(1, feed.blockFrames());
    feed.deliver(1);
    EXPECT_EQ(-0.25f, target.getArray()[0]);
    EXPECT_EQ(2.0f, target.getArray()[1]);
}

TEST(AudioFeed, TargetIsLeftCleanAndItsConsumersDirty) {
    const MusicStream m = numberedFrames(44100, 10000);
    ArrayConstant target;
    makeTarget(target, 512, 9);
    ArrayFFT spectrum;
    spectrum.connect(&target);
    spectrum.process();
    ASSERT_FALSE(spectrum.isDirty());
    const int32_t revision = target.getRevision();

    AudioFeed(m, &target).deliver(2);
    EXPECT_FALSE(target.isDirty());
    EXPECT_TRUE(spectrum.isDirty());
    EXPECT_EQ(revision + 1, target.getRevision());

    // The consumer pulls the fed samples, not the constant the target's process would give.
    spectrum.process();
    target.process();
    EXPECT_EQ(2 * 882 + 0.25f, target.getArray()[0]);
}

TEST(AudioFeed, RealMusicIsFedAsDecodedRightPlusLeft) {
    const fs::path file = stereoToneMp3();
    const MusicStream m = MusicStream::decode(file);

    // An independent decode straight through mpg123.
    std::vector<float> reference;
    {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        ASSERT_NE(nullptr, h);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(h);
        mpg123_format(h, kToneRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        ASSERT_EQ(MPG123_OK, mpg123_open(h, file.c_str()));
        std::vector<float> chunk(4096);
        size_t bytes = 0;
        int status = MPG123_OK;
        while (status == MPG123_OK || status == MPG123_NEW_FORMAT) {
            status = mpg123_read(h, chunk.data(), chunk.size() * sizeof(float), &bytes);
            reference.insert(reference.end(), chunk.begin(),
                             chunk.begin() + static_cast<std::ptrdiff_t>(bytes / sizeof(float)));
        }
        EXPECT_EQ(MPG123_DONE, status);
        mpg123_close(h);
        mpg123_delete(h);
    }
    ASSERT_EQ(reference.size(), m.samples().size());

    ArrayConstant target;
    makeTarget(target, 2048);
    AudioFeed feed(m, &target);
    const auto frames = static_cast<int64_t>(reference.size() / 2);
    for (int64_t b : {int64_t{1}, int64_t{2}, int64_t{57}, int64_t{99}, feed.boundaries().back()}) {
        feed.deliver(b);
        for (int32_t i = 0; i < 2048; ++i) {
            const int64_t f = b * feed.blockFrames() + i;
            const float expected =
                f < frames ? static_cast<float>(static_cast<double>(reference[2 * f + 1]) +
                                                static_cast<double>(reference[2 * f]))
                           : 0.0f;
            ASSERT_EQ(expected, target.getArray()[i]) << "boundary " << b << ", element " << i;
        }
    }
}

// [SECTION] When the frame loop's update delivers

TEST(AudioFeed, UpdateDeliversOnlyWhenTheBoundaryChanges) {
    const MusicStream m = numberedFrames(44100, 50000);
    ArrayConstant target;
    makeTarget(target, 4, 7);
    AudioFeed feed(m, &target);

    struct Step {
        int64_t position;
        bool delivers;
        int64_t boundary;  // held afterwards
    } steps[] = {
        {0, false, 0},     {881, false, 0}, {882, true, 1},   {900, false, 1},
        {1763, false, 1},  {1764, true, 2}, {8820, true, 10},  // skips 3..9
        {8820, false, 10}, {2000, true, 2},  // backwards: the earlier boundary again
        {44100, true, 50},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.delivers, feed.update(s.position)) << s.position;
        EXPECT_EQ(s.boundary, feed.delivered()) << s.position;
        const float expected = s.boundary ? static_cast<float>(s.boundary * 882) + 0.25f : 7.0f;
        EXPECT_EQ(expected, target.getArray()[0]) << s.position;
        EXPECT_FALSE(target.isDirty());
    }

    // Back before the first boundary: the target refills from its own parameters.
    EXPECT_TRUE(feed.update(10));
    EXPECT_EQ(0, feed.delivered());
    EXPECT_TRUE(target.isDirty());
    target.process();
    EXPECT_EQ(7.0f, target.getArray()[0]);
    EXPECT_FALSE(feed.update(20));
}

TEST(AudioFeed, DeliverAtSetsTheTargetAsItStandsAtThatTime) {
    const MusicStream m = numberedFrames(44100, 50000);
    ArrayConstant target;
    makeTarget(target, 2, 7);
    AudioFeed feed(m, &target);

    struct Case {
        double seconds;
        int64_t boundary;
    } cases[] = {{0.5, 25}, {0.4999, 24}, {0.5, 25}, {0.02, 1}, {0.0199, 0}, {1.0, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.boundary, feed.deliverAt(c.seconds)) << c.seconds;
        target.process();  // a no-op after a delivery, the refill after the unfed state
        const float expected = c.boundary ? static_cast<float>(c.boundary * 882) + 0.25f : 7.0f;
        EXPECT_EQ(expected, target.getArray()[0]) << c.seconds;
    }
}

TEST(AudioFeed, WithoutAnArrayTargetNothingHappens) {
    const MusicStream m = numberedFrames(44100, 44100);
    FloatOperator scalar;
    scalar.process();
    const int32_t revision = scalar.getRevision();
    for (Operator* target : {static_cast<Operator*>(nullptr), static_cast<Operator*>(&scalar)}) {
        AudioFeed feed(m, target);
        EXPECT_FALSE(feed.update(10000));
        EXPECT_EQ(0, feed.deliverAt(0.5));
        feed.deliver(3);
        EXPECT_EQ(0, feed.delivered());
    }
    EXPECT_EQ(revision, scalar.getRevision());
    EXPECT_FALSE(scalar.isDirty());
}

}  // namespace
}  // namespace qf
