#pragma once

// Live sound in the place of the music (play --audio-in): a capture device opened through SDL2
// in stereo floats. The device's thread only appends what it captured to a ring; the frame
// loop, at the start of each frame, hands the newest samples to the audio target as the music
// feed does (element i = left + right of one frame, then the target invalidated and left
// clean), once per 20 ms block of sound captured, so histories fed by the sound advance at the
// music's pace whatever the frame rate. The show then runs on a steady clock.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qf {

class ArrayOperator;
class Operator;

// The ring the device thread fills and the frame loop reads; no device of its own, and no lock:
// its owner keeps the two sides apart (AudioCapture locks the device while it delivers).
class CaptureBuffer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t kCapacity = int64_t{1} << 16;  // frames, 1.5 s at 44.1 kHz

    explicit CaptureBuffer(int32_t sampleRate);

    // Appends interleaved stereo frames that arrived at `arrival`.
    void push(const float* interleaved, int64_t frames, Clock::time_point arrival);
    // Once a block has been captured since the last delivery, writes the newest target.count()
    // frames into the target (older than the capture's start, or than the ring holds: 0),
    // invalidates it and leaves it clean. Returns whether it delivered.
    bool deliver(ArrayOperator& target);

    int64_t blockFrames() const { return block_; }
    int64_t framesCaptured() const { return written_; }
    // When the newest frame of the last delivery arrived.
    Clock::time_point deliveredArrival() const { return deliveredArrival_; }

private:
    std::vector<float> ring_;  // kCapacity interleaved frames
    int64_t block_;            // frames per 20 ms
    int64_t written_ = 0;      // frames pushed since the start
    int64_t deliveredBlock_ = 0;
    Clock::time_point lastArrival_, deliveredArrival_;
};

// How long the newest sound took to reach the picture: from the device's callback that brought
// it to the return of the present of the first frame drawn with it. In fixed memory.
class LatencyTally {
public:
    static constexpr double kBinMs = 0.25;
    static constexpr int kBins = 4000;  // to 1 s; longer ones count in the last bin

    void add(double ms);
    int64_t count() const { return count_; }
    // The value below which this fraction of the samples lie (to a bin), 0 when empty.
    double percentile(double fraction) const;
    double maxMs() const { return max_; }

private:
    std::array<int64_t, kBins> bins_{};
    int64_t count_ = 0;
    double max_ = 0;
};

class AudioCapture {
public:
    static constexpr int32_t kSampleRate = 44100;
    static constexpr int32_t kDeviceFrames = 512;  // per callback: 11.6 ms

    // Opens the capture device of that name (empty: the default one) and starts capturing.
    // Throws AudioError naming the device and the capture devices there are.
    explicit AudioCapture(const std::string& device);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // The frame loop's hand-over at the start of a frame: the newest sound into the target (an
    // array operator; anything else or null: nothing). Returns whether it delivered.
    bool update(Operator* audioTarget);
    // After each presented frame: a frame drawn with a new delivery counts its latency.
    void framePresented();

    const std::string& deviceName() const { return name_; }
    int32_t bufferFrames() const { return bufferFrames_; }
    const LatencyTally& latency() const { return latency_; }
    // One line for play --stats: the latency's median, 95th percentile and maximum.
    std::string latencyReport() const;

private:
    static void fill(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;  // SDL_AudioDeviceID
    std::string name_;
    int32_t bufferFrames_ = 0;
    CaptureBuffer buffer_{kSampleRate};
    bool deliveredThisFrame_ = false;
    LatencyTally latency_;
};

// The capture devices SDL's audio driver offers, by name.
std::vector<std::string> captureDeviceNames();

}  // namespace qf
