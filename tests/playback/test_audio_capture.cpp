// Live sound: the ring the capture device fills, what a delivery writes into the audio target
// and when, the latency figures, and a capture device for real: SDL's disk driver reading a
// known signal from a file, checked in the array it feeds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "array/array_constant.h"
#include "playback/audio_capture.h"
#include "playback/audio_output.h"
#include "support/scoped_env.h"

namespace qf {
namespace {

using Clock = CaptureBuffer::Clock;
using qf::testing::ScopedEnv;

// The signal: left counts frames up in steps of 1/65536 and wraps every kPeriod frames, right
// holds 0.25, so left + right is exact in a float and tells which frame it came from.
constexpr int64_t kPeriod = 65536;
float leftOf(int64_t frame) {
    return static_cast<float>(frame % kPeriod) / static_cast<float>(kPeriod);
}
constexpr float kRight = 0.25f;

std::vector<float> signal(int64_t first, int64_t frames) {
    std::vector<float> s;
    for (int64_t f = first; f < first + frames; ++f) {
        s.push_back(leftOf(f));
        s.push_back(kRight);
    }
    return s;
}

void makeTarget(ArrayConstant& target, int32_t count) {
    target.count().setValue(count);
    target.value().setValue(-1);  // what the target holds unfed
    target.process();
}

// The frame element i of the target came from, when its elements are consecutive frames of the
// signal; -1 otherwise.
int64_t firstFrameOf(const FloatArray& a) {
    const auto first = static_cast<int64_t>((a[0] - kRight) * kPeriod);
    for (int32_t i = 0; i < a.count(); ++i)
        if (a[i] != leftOf(first + i) + kRight) return -1;
    return first;
}

// [SECTION] The ring

TEST(CaptureBuffer, DeliversTheNewestFramesOncePerBlock) {
    CaptureBuffer buffer(44100);
    ASSERT_EQ(buffer.blockFrames(), 882);
    ArrayConstant target;
    makeTarget(target, 4);
    const auto t0 = Clock::now();
    buffer.push(signal(0, 881).data(), 881, t0);
    EXPECT_FALSE(buffer.deliver(target));
    EXPECT_EQ(target.getArray()[0], -1.0f) << "unfed until a whole block has come";
    const auto t1 = t0 + std::chrono::milliseconds(7);
    buffer.push(signal(881, 1).data(), 1, t1);
    ASSERT_TRUE(buffer.deliver(target));
    EXPECT_FALSE(target.isDirty()) << "left clean, so its own process does not refill it";
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(target.getArray()[i], leftOf(878 + i) + kRight);
    EXPECT_EQ(buffer.deliveredArrival(), t1);
    // Nothing new until the next block is complete, however often it is asked.
    buffer.push(signal(882, 881).data(), 881, t1);
    EXPECT_FALSE(buffer.deliver(target));
    // Several blocks at once: only the newest frames go in.
    buffer.push(signal(1763, 3000).data(), 3000, t1);
    ASSERT_TRUE(buffer.deliver(target));
    EXPECT_EQ(firstFrameOf(target.getArray()), 4763 - 4);
}

TEST(CaptureBuffer, FramesBeforeTheStartOrPastTheRingReadAsSilence) {
    struct Case {
        int32_t count;
        int64_t pushed;  // frames, in pushes of 1000
        int64_t silent;  // leading elements that read 0
    } cases[] = {
        {1000, 882, 118},                         // more than was captured
        {4096, 3 * CaptureBuffer::kCapacity, 0},  // the ring wrapped three times
        {static_cast<int32_t>(CaptureBuffer::kCapacity) + 10, CaptureBuffer::kCapacity + 882, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CaptureBuffer buffer(44100);
        ArrayConstant target;
        makeTarget(target, c.count);
        for (int64_t f = 0; f < c.pushed; f += 1000) {
            const int64_t n = std::min<int64_t>(1000, c.pushed - f);
            buffer.push(signal(f, n).data(), n, Clock::now());
        }
        ASSERT_TRUE(buffer.deliver(target));
        const FloatArray& a = target.getArray();
        for (int64_t i = 0; i < c.silent; ++i) ASSERT_EQ(a[static_cast<int32_t>(i)], 0.0f) << i;
        const int64_t first = c.pushed - c.count + c.silent;
        for (int64_t i = c.silent; i < c.count; ++i)
            ASSERT_EQ(a[static_cast<int32_t>(i)], leftOf(first + i - c.silent) + kRight) << i;
    }
    // One push larger than the ring keeps its newest frames.
    CaptureBuffer buffer(44100);
    ArrayConstant target;
    makeTarget(target, 8);
    const int64_t frames = CaptureBuffer::kCapacity + 5000;
    buffer.push(signal(0, frames).data(), frames, Clock::now());
    ASSERT_TRUE(buffer.deliver(target));
    EXPECT_EQ(firstFrameOf(target.getArray()), (frames - 8) % kPeriod);
}

TEST(LatencyTally, PercentilesFromItsBins) {
    LatencyTally tally;
    EXPECT_EQ(tally.percentile(0.5), 0.0);
    for (int ms = 1; ms <= 100; ++ms) tally.add(ms);
    tally.add(5000);  // past the last bin: counted there, and as the maximum
    EXPECT_EQ(tally.count(), 101);
    EXPECT_NEAR(tally.percentile(0.5), 51.0, LatencyTally::kBinMs);
    EXPECT_NEAR(tally.percentile(0.95), 96.0, LatencyTally::kBinMs);
    EXPECT_EQ(tally.maxMs(), 5000.0);
}

// [SECTION] A capture device

class DiskCapture : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("qf_capture_" + std::to_string(::getpid()) + ".raw");
        const std::vector<float> s = signal(0, 3 * AudioCapture::kSampleRate);
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.data()),
                   static_cast<std::streamsize>(s.size() * sizeof(float)));
    }
    void TearDown() override { std::filesystem::remove(file_); }

    std::filesystem::path file_;
};

// The disk driver reads the file as raw frames in the format asked for, in real time; the
// target then holds consecutive frames of the signal after each delivery, a block further
// each time.
TEST_F(DiskCapture, TheTargetHoldsTheSignalTheDeviceCaptured) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv input("SDL_DISKAUDIOFILEIN", file_.c_str());
    std::optional<AudioCapture> capture;
    try {
        capture.emplace("");
    } catch (const AudioError& e) {
        GTEST_SKIP() << "SDL has no disk audio driver here: " << e.what();
    }
    ArrayConstant target;
    makeTarget(target, 512);
    std::vector<int64_t> firsts;
    const auto end = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < end && firsts.size() < 40) {
        if (capture->update(&target)) {
            const int64_t first = firstFrameOf(target.getArray());
            ASSERT_GE(first, 0) << "the target holds consecutive frames of the signal";
            firsts.push_back(first);
            capture->framePresented();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ASSERT_GE(firsts.size(), 20u) << "about 50 deliveries a second";
    // Each delivery ends where the capture stood, whole device buffers further than the one
    // before (modulo the signal's period), and on average a block further: 50 a second.
    int64_t moved = 0;
    for (size_t i = 1; i < firsts.size(); ++i) {
        const int64_t step = (firsts[i] - firsts[i - 1] + kPeriod) % kPeriod;
        EXPECT_GT(step, 0) << i;
        EXPECT_EQ(step % capture->bufferFrames(), 0) << i;
        moved += step;
    }
    const double perDelivery = static_cast<double>(moved) / static_cast<double>(firsts.size() - 1);
    EXPECT_NEAR(perDelivery, 882, 200);
    EXPECT_EQ(capture->latency().count(), static_cast<int64_t>(firsts.size()));
    EXPECT_LT(capture->latency().maxMs(), 100.0);
    EXPECT_NE(capture->latencyReport().find("blocks shown"), std::string::npos);
    // Nothing that is not an array is fed.
    EXPECT_FALSE(capture->update(nullptr));
}

TEST(AudioCapture, ADeviceThatIsNotThereIsNamed) {
    // The disk driver takes a device's name for the file to read.
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    try {
        AudioCapture capture("/no/such/microphone");
        ADD_FAILURE() << "opened a device that is not there";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("capture device '/no/such/microphone'"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("capture devices here"), std::string::npos)
            << e.what();
    }
    const ScopedEnv none("SDL_AUDIODRIVER", "no_such_driver");
    try {
        AudioCapture capture("");
        ADD_FAILURE() << "no driver, no capture";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("audio"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qf
