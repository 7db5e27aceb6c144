// The playback clocks: the steady stand-in, the choice between it and the audio device, and
// the device clock on SDL's dummy driver (which consumes audio in real time without hardware).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playback/audio_output.h"
#include "support/scoped_env.h"

namespace qf {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using qf::testing::ScopedEnv;

struct Playback {
    double seconds = 0;  // from start until it stopped
    // The largest advance of the position between two polls beyond the time that passed
    // between them: near 0 for a clock that moves smoothly.
    double largestLead = 0;
};

// Polls a clock from start until it stops (or `limit` passes), checking that the position
// never goes back and stays within 0..length.
Playback playThrough(PlaybackClock& clock, double length, std::chrono::seconds limit) {
    Playback run;
    EXPECT_FALSE(clock.isPlaying());
    EXPECT_EQ(0.0, clock.positionSeconds());
    const auto begin = Clock::now();
    clock.start();
    double last = 0;
    auto lastTime = Clock::now();
    bool moved = false;
    while (clock.isPlaying() && Clock::now() - begin < limit) {
        const double p = clock.positionSeconds();
        const auto now = Clock::now();
        EXPECT_GE(p, last);
        EXPECT_LE(p, length);
        moved = moved || p > 0;
        run.largestLead = std::max(
            run.largestLead, (p - last) - std::chrono::duration<double>(now - lastTime).count());
        last = p;
        lastTime = now;
        std::this_thread::sleep_for(2ms);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    EXPECT_FALSE(clock.isPlaying()) << "still playing after " << run.seconds << " s";
    EXPECT_TRUE(moved);
    EXPECT_EQ(length, clock.positionSeconds());
    EXPECT_FALSE(clock.isPlaying());
    return run;
}

TEST(MonotonicClock, RunsFromStartAndStopsAtTheLength) {
    MonotonicClock clock(0.2);
    const Playback run = playThrough(clock, 0.2, 2s);
    EXPECT_GE(run.seconds, 0.2);
    EXPECT_LT(run.seconds, 1.0);
}

TEST(MonotonicClock, StartsWhereItIsToldAndStillStopsAtTheLength) {
    MonotonicClock clock(1.2);
    clock.startAt(1.0);
    const double first = clock.positionSeconds();
    EXPECT_GE(first, 1.0);
    EXPECT_LT(first, 1.1);
    std::this_thread::sleep_for(250ms);
    EXPECT_FALSE(clock.isPlaying());
    EXPECT_EQ(clock.positionSeconds(), 1.2);
}

TEST(MonotonicClock, PausesAndSeeksAndStillStopsAtTheLength) {
    MonotonicClock clock(1.0);
    clock.startAt(0.1);
    clock.setPaused(true);
    const double held = clock.positionSeconds();
    EXPECT_GE(held, 0.1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(clock.positionSeconds(), held);
    clock.seek(0.7);
    EXPECT_EQ(clock.positionSeconds(), 0.7);
    clock.seek(5.0);
    EXPECT_EQ(clock.positionSeconds(), 1.0) << "clamped to the length";
    EXPECT_TRUE(clock.isPlaying()) << "paused at the end is still playing";
    clock.seek(-1.0);
    EXPECT_EQ(clock.positionSeconds(), 0.0);
    clock.seek(0.8);
    clock.setPaused(false);
    EXPECT_FALSE(clock.paused());
    const double resumed = clock.positionSeconds();
    EXPECT_GE(resumed, 0.8);
    EXPECT_LT(resumed, 0.9);
    clock.seek(0.95);  // while running
    EXPECT_GE(clock.positionSeconds(), 0.95);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(clock.isPlaying());
    EXPECT_EQ(clock.positionSeconds(), 1.0);
}

TEST(PlaybackClock, FallsBackToTheSteadyClockWithANote) {
    const MusicStream music = MusicStream::fromSamples(44100, std::vector<float>(2 * 4410));

    std::string note = "stale";
    auto silent = openPlaybackClock(music, false, &note);
    EXPECT_NE(nullptr, dynamic_cast<MonotonicClock*>(silent.get()));
    EXPECT_EQ("", note);

    const ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    auto fallback = openPlaybackClock(music, true, &note);
    EXPECT_NE(nullptr, dynamic_cast<MonotonicClock*>(fallback.get()));
    EXPECT_EQ(0u, note.find("no audio device: ")) << note;
    EXPECT_NE(std::string::npos, note.find("; playing silently")) << note;
    EXPECT_NO_THROW(openPlaybackClock(music, true, nullptr));
}

TEST(AudioOutput, PlaysToTheEndWithASmoothMonotonicPosition) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const MusicStream music = MusicStream::fromSamples(44100, std::vector<float>(2 * 17640, 0.1f));
    std::optional<AudioOutput> output;
    try {
        output.emplace(music);
    } catch (const AudioError& e) {
        GTEST_SKIP() << "SDL has no dummy audio driver here: " << e.what();
    }
    EXPECT_STREQ("dummy", output->driverName());
    const Playback run = playThrough(*output, 0.4, 5s);
    // The dummy driver paces its callbacks in real time (a little fast: whole milliseconds).
    EXPECT_GE(run.seconds, 0.3);
    EXPECT_LT(run.seconds, 2.0);
    // Between callbacks the position is interpolated: no jumps of a whole device buffer.
    const double buffer = output->bufferFrames() / 44100.0;
    EXPECT_LT(run.largestLead, buffer / 4) << "device buffer " << buffer << " s";
}

// Pausing and seeking restart the hand-over to the device: the position holds while paused
// (no callbacks come), lands exactly where a seek sends it, runs on from there smoothly, and a
// pause longer than the stall limit is not taken for a stalled device.
TEST(AudioOutput, PausesAndSeeksWithItsBookkeepingRight) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const MusicStream music = MusicStream::fromSamples(44100, std::vector<float>(2 * 44100, 0.1f));
    std::optional<AudioOutput> output;
    try {
        output.emplace(music);
    } catch (const AudioError& e) {
        GTEST_SKIP() << "SDL has no dummy audio driver here: " << e.what();
    }
    output->start();
    std::this_thread::sleep_for(150ms);
    output->setPaused(true);
    EXPECT_TRUE(output->paused());
    const double held = output->positionSeconds();
    EXPECT_GT(held, 0.0);
    EXPECT_LT(held, 0.5);
    std::this_thread::sleep_for(std::chrono::duration<double>(AudioOutput::kStallSeconds + 0.2));
    EXPECT_EQ(output->positionSeconds(), held) << "moved while paused";
    EXPECT_TRUE(output->isPlaying()) << "a long pause is no stall";

    output->seek(0.5);
    EXPECT_EQ(output->positionSeconds(), 0.5);
    output->seek(7.0);
    EXPECT_EQ(output->positionSeconds(), 1.0) << "clamped to the length";
    output->seek(0.5);
    output->setPaused(false);
    EXPECT_TRUE(output->isPlaying()) << "resumed after a pause past the stall limit";
    const auto resumedAt = Clock::now();
    double last = output->positionSeconds();
    EXPECT_GE(last, 0.5);
    while (Clock::now() - resumedAt < 200ms) {
        const double p = output->positionSeconds();
        EXPECT_GE(p, last);
        last = p;
        std::this_thread::sleep_for(2ms);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - resumedAt).count();
    EXPECT_GT(last, 0.5) << "runs on after resuming";
    EXPECT_LE(last, 0.5 + wall + 0.01) << "never ahead of the time since it resumed";

    // Back while playing: the position goes back, then runs to the end from there.
    output->seek(0.2);
    EXPECT_EQ(output->positionSeconds(), 0.2);
    const auto begin = Clock::now();
    while (output->isPlaying() && Clock::now() - begin < 5s) std::this_thread::sleep_for(5ms);
    const double played = std::chrono::duration<double>(Clock::now() - begin).count();
    EXPECT_FALSE(output->isPlaying());
    EXPECT_EQ(output->positionSeconds(), 1.0);
    EXPECT_GE(played, 0.6) << "0.8 s of music played from the seek";
}

}  // namespace
}  // namespace qf
