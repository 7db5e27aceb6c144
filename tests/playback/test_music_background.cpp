// Music decoded in the background: the same samples as a whole decode, readers that get ahead
// of the decoder wait for it, damage found late is reported without a crash, and a file that is
// not MP3 is refused at once.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "array/array_constant.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/music_stream.h"
#include "playback/test_music_files.h"

namespace qf {
namespace {

using namespace qf::testing;
using namespace std::chrono_literals;

// Holds the decoder at its first chunk of samples until released. Shared with the decoding
// thread, and released when the test's scope ends, so a failing test cannot leave the decoder
// (and the stream's destructor, which joins it) waiting forever.
class Gate {
public:
    MusicStream::ProgressHook hook() {
        return [self = state_](int64_t) {
            std::unique_lock lock(self->mutex);
            ++self->chunks;
            self->changed.notify_all();
            self->changed.wait(lock, [&] { return self->open; });
        };
    }
    // Waits until the decoder is held (it has published its first chunk).
    void waitUntilHeld() {
        std::unique_lock lock(state_->mutex);
        ASSERT_TRUE(state_->changed.wait_for(lock, 10s, [&] { return state_->chunks > 0; }));
    }
    void release() {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int chunks = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct ReleaseOnExit {
    Gate& gate;
    ~ReleaseOnExit() { gate.release(); }
};

// A clean ArrayConstant of count elements, as precalculation leaves it.
void makeTarget(ArrayConstant& target, int32_t count) {
    target.count().setValue(count);
    target.value().setValue(0.0f);
    target.process();
}

fs::path damagedFile(const std::string& name, bool midway) {
    const std::string mp3 = readFile(stereoToneMp3());
    std::mt19937 random(11);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const fs::path file = MusicFolder::path() / name;
    const size_t cut = midway ? mp3.size() / 2 : mp3.size();
    writeFile(file, mp3.substr(0, cut) + noise + mp3.substr(cut));
    return file;
}

TEST(MusicInBackground, DecodesTheSameSamplesAsAWholeDecode) {
    const std::string whole = readFile(stereoToneMp3());
    const fs::path half = MusicFolder::path() / "background_half.mp3";
    writeFile(half, whole.substr(0, whole.size() / 2));
    const struct {
        const char* name;
        fs::path file;
    } cases[] = {
        {"stereo", stereoToneMp3()},
        {"mono at 22.05 kHz", encodedTone({"-a", "--resample", "22.05"}, "mono.mp3")},
        {"cut in half", half},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicStream reference = MusicStream::decode(c.file);
        const MusicStream music = MusicStream::decodeInBackground(c.file);
        EXPECT_EQ(reference.sampleRate(), music.sampleRate());
        EXPECT_EQ(reference.frameCount(), music.frameCount());
        const auto a = reference.samples(), b = music.samples();  // b waits for the end
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
        EXPECT_TRUE(music.decodingEnded());
        EXPECT_EQ(music.frameCount(), music.decodedFrames());
        EXPECT_EQ("", music.failure());
    }
}

TEST(MusicInBackground, ReadersThatGetAheadOfTheDecoderWaitForIt) {
    const fs::path file = stereoToneMp3();
    const MusicStream reference = MusicStream::decode(file);
    Gate gate;
    const MusicStream music = MusicStream::decodeInBackground(file, gate.hook());
    const ReleaseOnExit releaseOnExit{gate};
    gate.waitUntilHeld();

    // Held at its first chunk: the length is already counted, most samples are not there.
    const int64_t held = music.decodedFrames();
    EXPECT_GT(held, 0);
    EXPECT_LT(held, kToneFrames / 2);
    EXPECT_EQ(kToneFrames, music.frameCount());
    EXPECT_FALSE(music.decodingEnded());
    EXPECT_EQ(held, music.waitForFrames(kToneFrames, 20ms));  // bounded: gives up, no hang

    // Neither clock runs past the decoded samples however long it plays. The device clock
    // plays on SDL's dummy driver, which consumes audio in real time without hardware.
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string savedDriver = oldDriver ? oldDriver : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const struct {
        const char* name;
        std::function<std::unique_ptr<PlaybackClock>()> open;
    } clocks[] = {
        {"steady clock", [&] { return std::make_unique<MonotonicClock>(music); }},
        {"audio device", [&] { return std::make_unique<AudioOutput>(music); }},
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PlaybackClock> clock;
        try {
            clock = c.open();
        } catch (const AudioError& e) {
            std::printf("skipped the %s: %s\n", c.name, e.what());
            continue;
        }
        clock->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 * held / kToneRate + 150));
        EXPECT_TRUE(clock->isPlaying());
        EXPECT_LE(clock->positionSeconds(), static_cast<double>(held) / kToneRate);
        EXPECT_GT(clock->positionSeconds(), 0.0);
    }
    // Started past the decoded samples, neither clock shows a moment before its start: the
    // device hands out nothing until they come, the steady clock waits for them.
    const double later = 2.0 * static_cast<double>(held) / kToneRate;
    try {
        AudioOutput device(music);
        device.startAt(later);
        std::this_thread::sleep_for(150ms);
        EXPECT_GE(device.positionSeconds(), later);
    } catch (const AudioError& e) {
        std::printf("skipped the audio device's late start: %s\n", e.what());
    }
    auto steady = std::async(std::launch::async, [&] {
        MonotonicClock clock(music);
        clock.startAt(later);
        return clock.positionSeconds();
    });
    EXPECT_EQ(std::future_status::timeout, steady.wait_for(100ms));
    if (oldDriver)
        ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");

    // A feed block past the decoded frames waits for them, then holds what a whole decode
    // gives.
    ArrayConstant target, expected;
    makeTarget(target, 2048);
    makeTarget(expected, 2048);
    AudioFeed feed(music, &target);
    const int64_t boundary = feed.boundaries()[feed.boundaries().size() / 2];
    ASSERT_GT(boundary * feed.blockFrames(), held);
    auto delivery = std::async(std::launch::async, [&] { feed.deliver(boundary); });
    EXPECT_EQ(std::future_status::timeout, delivery.wait_for(100ms));
    gate.release();
    ASSERT_EQ(std::future_status::ready, steady.wait_for(10s));
    EXPECT_GE(steady.get(), later);
    ASSERT_EQ(std::future_status::ready, delivery.wait_for(10s));
    delivery.get();
    AudioFeed(reference, &expected).deliver(boundary);
    for (int32_t i = 0; i < 2048; ++i)
        ASSERT_EQ(expected.getArray()[i], target.getArray()[i]) << "element " << i;

    EXPECT_EQ(static_cast<size_t>(kToneFrames * 2), music.samples().size());
    EXPECT_TRUE(music.decodingEnded());
}

// A start-up decodes only the music's first seconds. The rest waits for decodeRest or for a
// reader that needs more, so nobody waits on a held decoder, and a held stream still goes.
TEST(MusicInBackground, AHeldDecodeGoesOnWhenMoreIsNeeded) {
    const fs::path file = stereoToneMp3();
    const MusicStream reference = MusicStream::decode(file);
    const struct {
        const char* how;
        std::function<void(MusicStream&)> lift;  // null: destroyed while held
    } cases[] = {
        {"decodeRest", [](MusicStream& m) { m.decodeRest(); }},
        {"a reader past the first seconds", [](MusicStream& m) { m.waitForFrames(kToneFrames); }},
        {"all samples asked for", [](MusicStream& m) { m.samples(); }},
        {"destroyed while held", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::optional<MusicStream> music(MusicStream::decodeInBackground(file, {}, 0.1));
        music->waitForFrames(1);
        std::this_thread::sleep_for(100ms);  // long enough to decode it all, were it not held
        EXPECT_LT(music->decodedFrames(), reference.frameCount());
        EXPECT_FALSE(music->decodingEnded());
        if (!c.lift) {
            music.reset();
            continue;
        }
        c.lift(*music);
        EXPECT_EQ(music->waitForFrames(reference.frameCount(), 5s), reference.frameCount());
        const auto a = reference.samples(), b = music->samples();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    }
}

TEST(MusicInBackground, DamageFoundLateIsReportedAndTheMusicEndsThere) {
    const struct {
        const char* name;
        bool midway;
    } cases[] = {{"damaged_tail.mp3", false}, {"damaged_midway.mp3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = damagedFile(c.name, c.midway);
        // Starts fine: the damage is further in.
        std::optional<MusicStream> music;
        ASSERT_NO_THROW(music.emplace(MusicStream::decodeInBackground(file)));
        music->waitForFrames(kToneFrames * 2);
        ASSERT_TRUE(music->decodingEnded());

        const std::string fault = music->failure();
        EXPECT_NE(std::string::npos, fault.find("music file \"" + file.string() + "\"")) << fault;
        EXPECT_NE(std::string::npos, fault.find("is not an MP3 that can be decoded")) << fault;
        EXPECT_NE(std::string::npos, fault.find("s of audio)")) << fault;
        try {
            music->samples();
            ADD_FAILURE() << "samples() of a damaged file";
        } catch (const MusicError& e) {
            EXPECT_EQ(fault, e.what());
        }
        EXPECT_THROW(MusicStream::decode(file), MusicError);

        // The music ends at the last good frame: its length shrinks to it, and readers past it
        // get silence.
        const int64_t good = music->decodedFrames();
        EXPECT_EQ(good, music->frameCount());
        EXPECT_GT(good, 0);
        EXPECT_LE(good, kToneFrames);
        if (c.midway) {
            EXPECT_LT(good, kToneFrames * 3 / 4);
        }
        ArrayConstant target;
        makeTarget(target, 2048);
        AudioFeed feed(*music, &target);
        feed.deliver(good / feed.blockFrames());
        EXPECT_EQ(0.0f, target.getArray()[2047]);
        EXPECT_DOUBLE_EQ(static_cast<double>(good) / kToneRate, music->lengthSeconds());
    }
}

TEST(MusicInBackground, FilesThatAreNotMusicAreRefusedAtOnce) {
    const fs::path dir = MusicFolder::path();
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const struct {
        std::string name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"bg_missing.mp3", "", "No such file or directory"},
        {"bg_empty.mp3", "", "\" is empty"},
        {"bg_junk.mp3", "\x01\x02\xff\xfb\x90",
         "is not an MP3 that can be decoded: no audio frames"},
        {"bg_text.mp3", "This is a text file,\nnot music.\n", "is not an MP3 that can be decoded"},
        {"bg_noise.mp3", noise, "is not an MP3 that can be decoded"},
        {"bg_truncated.mp3", readFile(stereoToneMp3()).substr(0, 300),
         "is not an MP3 that can be decoded"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / c.name;
        if (c.name != "bg_missing.mp3") writeFile(file, c.bytes);
        try {
            MusicStream::decodeInBackground(file);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const MusicError& e) {
            const std::string message = e.what();
            EXPECT_NE(std::string::npos, message.find(c.expected)) << message;
            EXPECT_NE(std::string::npos, message.find("music file \"" + file.string() + "\""))
                << message;
        }
    }
}

}  // namespace
}  // namespace qf
