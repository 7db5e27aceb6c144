#pragma once

// The show's clock: the music played on the audio device, or, with no device or with audio
// turned off, a steady clock that runs for the music's length.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "playback/music_stream.h"

namespace qf {

// The audio device could not be opened; the message says why.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the frame loop reads every frame. Main thread only.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    // Starts playback from the beginning of the music; call once (this or startAt).
    void start() { startAt(0); }
    // Starts playback this many seconds into the music.
    virtual void startAt(double seconds) = 0;
    // Seconds of music heard so far: 0 before start (then where it started), never decreasing
    // except through seek, at most the length.
    virtual double positionSeconds() const = 0;
    // From start until the music has been played to its end (or the device gave up). A paused
    // clock is still playing: the show goes on showing the moment it holds.
    virtual bool isPlaying() const = 0;

    // Holds the position (the music falls silent), or lets it run on from where it was held.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // Moves the position to `seconds`, clamped to 0..length; a paused clock stays paused there.
    virtual void seek(double seconds) = 0;
};

// Plays a MusicStream on the default SDL audio device at the music's own rate. Music still
// decoding in the background plays as far as it is decoded; the clock waits there.
class AudioOutput : public PlaybackClock {
public:
    // An audio callback that has not come for this long means the device stalled: playback
    // counts as ended rather than leaving the show frozen forever.
    static constexpr double kStallSeconds = 3.0;

    // Opens the device, paused. Throws AudioError when SDL audio or the device cannot be
    // opened. The music must outlive the output.
    explicit AudioOutput(const MusicStream& music);
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void startAt(double seconds) override;
    // Interpolated between device callbacks from the time of the last one, so it moves
    // smoothly each frame; never ahead of the samples handed to the device, and one device
    // buffer behind them, since that is about how long a handed-out buffer waits to be heard.
    double positionSeconds() const override;
    bool isPlaying() const override;
    void setPaused(bool paused) override;
    bool paused() const override { return paused_; }
    void seek(double seconds) override;

    const char* driverName() const;  // the SDL audio driver in use
    int32_t bufferFrames() const { return bufferFrames_; }

private:
    // The SDL audio callback, on the audio thread.
    static void fill(void* self, uint8_t* stream, int length);
    // The frames heard by now, before the monotonic guard.
    double estimateFrames() const;
    // Hands the device the music from this frame on, as if playback had started there.
    void restartAt(int64_t frame);

    const MusicStream& music_;
    uint32_t device_ = 0;       // SDL_AudioDeviceID
    int32_t bufferFrames_ = 0;  // frames per device callback
    double counterHz_;          // SDL_GetPerformanceFrequency
    bool started_ = false;
    bool paused_ = false;
    uint64_t startCounter_ = 0;
    int64_t startFrame_ = 0;  // where playback (re)started last

    // Written by the audio thread, read by the main thread as one consistent pair: the
    // sequence is odd while the callback writes, and readers retry when it moved.
    std::atomic<uint64_t> sequence_{0};
    std::atomic<int64_t> handedBefore_{0};      // frames handed out before the last callback
    std::atomic<int64_t> handed_{0};            // frames handed out up to the last callback's end
    std::atomic<uint64_t> callbackCounter_{0};  // performance counter at the last callback

    mutable double reported_ = 0;  // frames; keeps the position from going back but by seek
};

// A steady clock standing in for the music: runs from start() for the music's length.
class MonotonicClock : public PlaybackClock {
public:
    explicit MonotonicClock(double lengthSeconds) : length_(lengthSeconds) {}
    // Runs for the music's length, never ahead of its decoded samples. The music must outlive
    // the clock.
    explicit MonotonicClock(const MusicStream& music);
    void startAt(double seconds) override;
    double positionSeconds() const override;
    bool isPlaying() const override;
    void setPaused(bool paused) override;
    bool paused() const override { return paused_; }
    void seek(double seconds) override;

private:
    using Clock = std::chrono::steady_clock;
    double length() const;   // seconds
    double elapsed() const;  // seconds of music since the beginning
    // Runs on from `seconds` once the music is decoded that far.
    void runFrom(double seconds);
    const MusicStream* music_ = nullptr;
    double length_ = 0;
    bool started_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;  // seconds; the position while paused
    Clock::time_point start_;
};

// The music on the audio device when wantAudio and a device opens; otherwise a
// MonotonicClock. When a wanted device fails, *note (if given) says why and that the show
// plays silently; otherwise it is left empty.
std::unique_ptr<PlaybackClock> openPlaybackClock(const MusicStream& music, bool wantAudio,
                                                 std::string* note);

}  // namespace qf
