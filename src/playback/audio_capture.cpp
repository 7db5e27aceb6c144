/*
 * Brings live stereo sound from an SDL capture device into an array operator and measures how long
 * it takes to reach the picture. SDL's callback thread enters through fill, which appends to the
 * ring and stamps the arrival. The frame loop calls update before drawing, which copies the newest
 * samples out under the device lock, then framePresented, which turns the delivered stamp into a
 * latency sample. The ring and its counters are shared by both threads; the tally belongs to the
 * frame loop.
 */
#include "playback/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "array/array_operator.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/quiet_stderr.h"

namespace qf {

// [SECTION] CaptureBuffer

CaptureBuffer::CaptureBuffer(int32_t sampleRate)
    : ring_(static_cast<size_t>(kCapacity) * 2),
      block_(std::max<int64_t>(1, std::llround(AudioFeed::kBlockSeconds * sampleRate))) {}

void CaptureBuffer::push(const float* interleaved, int64_t frames, Clock::time_point arrival) {
    // More than the ring holds at once: only the newest part could ever be read.
    const int64_t skipped = std::max<int64_t>(0, frames - kCapacity);
    // Slots follow the absolute frame number, so the skipped frames still count: of 70000 frames
    // the first 4464 are passed over and written_ grows by 70000.
    for (int64_t i = skipped; i < frames; ++i) {
        const auto at = static_cast<size_t>((written_ + i) % kCapacity) * 2;
        ring_[at] = interleaved[i * 2];
        ring_[at + 1] = interleaved[i * 2 + 1];
    }
    written_ += frames;
    lastArrival_ = arrival;
}

bool CaptureBuffer::deliver(ArrayOperator& target) {
    // With 882-frame blocks, 1763 frames captured is block 1 and 1764 is block 2. Several blocks
    // passing between calls give one delivery, and nothing is delivered before the first full
    // block.
    const int64_t block = written_ / block_;
    if (block == deliveredBlock_) return false;
    FloatArray& out = target.getArray();
    // The window ends at the newest frame, not at the block boundary. It can start below zero: 882
    // frames captured for 1024 elements gives -142, so the first 142 elements become 0.
    const int64_t first = written_ - out.count();
    const int64_t oldest = std::max<int64_t>(0, written_ - kCapacity);
    for (int32_t i = 0; i < out.count(); ++i) {
        const int64_t frame = first + i;
        if (frame < oldest) {
            out[i] = 0.0f;
            continue;
        }
        const auto at = static_cast<size_t>(frame % kCapacity) * 2;
        // As the music feed sums them: in double, rounded once.
        out[i] =
            static_cast<float>(static_cast<double>(ring_[at + 1]) + static_cast<double>(ring_[at]));
    }
    target.invalidate();
    // Has to follow invalidate, or the target would stay dirty and refill itself over these
    // samples.
    target.clearDirty();
    deliveredBlock_ = block;
    deliveredArrival_ = lastArrival_;
    return true;
}

// [SECTION] LatencyTally

void LatencyTally::add(double ms) {
    // Written as a negation so that NaN also becomes 0; neither it nor a negative could be turned
    // into a bin index.
    if (!(ms >= 0)) ms = 0;
    const auto bin = static_cast<size_t>(std::min<double>(kBins - 1, ms / kBinMs));
    ++bins_[bin];
    ++count_;
    max_ = std::max(max_, ms);
}

// Walks the bins until enough samples are seen and returns that bin's upper edge, capped at the
// true maximum. For 1.1, 1.1 and 10.3 ms, 0.5 wants 2 samples and gives 1.25; 0.95 wants 3 and
// gives 10.3, not 10.5.
double LatencyTally::percentile(double fraction) const {
    if (count_ == 0) return 0;
    const auto wanted = static_cast<int64_t>(std::ceil(fraction * static_cast<double>(count_)));
    int64_t seen = 0;
    for (size_t b = 0; b < bins_.size(); ++b) {
        seen += bins_[b];
        if (seen >= std::max<int64_t>(1, wanted))
            return std::min(max_, (static_cast<double>(b) + 1) * kBinMs);
    }
    return max_;
}

// [SECTION] AudioCapture

std::vector<std::string> captureDeviceNames() {
    std::vector<std::string> names;
    QuietStderr quiet;
    // SDL counts these starts, so the matching quit below leaves an already running capture alone.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

namespace {

std::string deviceList() {
    const std::vector<std::string> names = captureDeviceNames();
    if (names.empty()) return "no capture devices here";
    std::string list = "capture devices here:";
    for (size_t i = 0; i < names.size(); ++i) list += (i ? ", '" : " '") + names[i] + "'";
    return list;
}

}  // namespace

AudioCapture::AudioCapture(const std::string& device) : name_(device.empty() ? "default" : device) {
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw AudioError(std::string("no audio capture: ") + SDL_GetError());
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;  // a mono device is given to both channels by SDL
        want.samples = kDeviceFrames;
        want.callback = &AudioCapture::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts from whatever the device gives.
        device_ =
            SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
        if (device_ != 0) bufferFrames_ = have.samples;
    }
    if (device_ == 0) {
        // Copied first, since the SDL calls that follow may replace the message.
        const std::string why = SDL_GetError();
        // The destructor does not run when a constructor throws, so the start is undone here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioError("cannot open the capture device '" + name_ + "': " + why + " (" +
                         deviceList() + ")");
    }
    SDL_PauseAudioDevice(device_, 0);
}

AudioCapture::~AudioCapture() {
    // Comes first because the callback writes to buffer_, which is destroyed after this body.
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioCapture::fill(void* self, uint8_t* stream, int length) {
    auto& capture = *static_cast<AudioCapture*>(self);
    // SDL gives the length in bytes, 8 per stereo frame: 4096 bytes are 512 frames.
    const int64_t frames = length / static_cast<int>(2 * sizeof(float));
    capture.buffer_.push(reinterpret_cast<const float*>(stream), frames,
                         CaptureBuffer::Clock::now());
}

bool AudioCapture::update(Operator* audioTarget) {
    ArrayOperator* target = asArray(audioTarget);
    if (!target) return false;
    // The callback runs under the device's lock: while it is held the ring stands still.
    SDL_LockAudioDevice(device_);
    const bool delivered = buffer_.deliver(*target);
    SDL_UnlockAudioDevice(device_);
    // Kept until framePresented clears it, so a later update without a delivery cannot lose it.
    deliveredThisFrame_ = deliveredThisFrame_ || delivered;
    return delivered;
}

void AudioCapture::framePresented() {
    if (!deliveredThisFrame_) return;
    deliveredThisFrame_ = false;
    // Needs no lock: only deliver writes this stamp, and the callback never does.
    const auto waited = CaptureBuffer::Clock::now() - buffer_.deliveredArrival();
    latency_.add(std::chrono::duration<double, std::milli>(waited).count());
}

std::string AudioCapture::latencyReport() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "audio in '%s': %lld blocks shown; from capture to picture median %.1f ms, 95th "
                  "percentile %.1f ms, maximum %.1f ms (the device's buffer of %d frames adds up "
                  "to %.1f ms before that)\n",
                  name_.c_str(), static_cast<long long>(latency_.count()), latency_.percentile(0.5),
                  latency_.percentile(0.95), latency_.maxMs(), bufferFrames_,
                  1000.0 * bufferFrames_ / kSampleRate);
    return line;
}

}  // namespace qf
