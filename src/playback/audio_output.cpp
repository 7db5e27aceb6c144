#include "playback/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "playback/quiet_stderr.h"

namespace qf {

// [SECTION] AudioOutput

AudioOutput::AudioOutput(const MusicStream& music)
    : music_(music), counterHz_(static_cast<double>(SDL_GetPerformanceFrequency())) {
    music.frameCount();  // waits for the length, so the checks below never wait
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw AudioError(std::string("no audio device: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = music.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms at 44.1 kHz: short enough to keep the clock close
    want.callback = &AudioOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device wants behind our back.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioError("no audio device: " + why);
    }
    bufferFrames_ = have.samples;
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::startAt(double seconds) {
    restartAt(std::max<int64_t>(0, static_cast<int64_t>(seconds * music_.sampleRate())));
    started_ = true;
    if (!paused_) SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::restartAt(int64_t frame) {
    // The device reads on from the frame handed out last, so playing from another point is
    // handing out from there. The callback is locked out meanwhile, and the hand-over starts
    // again as before the first callback: the position stays at the frame until the device
    // has played a buffer from it.
    SDL_LockAudioDevice(device_);
    startFrame_ = frame;
    handedBefore_.store(frame);
    handed_.store(frame);
    callbackCounter_.store(0);
    SDL_UnlockAudioDevice(device_);
    reported_ = static_cast<double>(frame);
    startCounter_ = SDL_GetPerformanceCounter();  // stalls are counted from here again
}

void AudioOutput::setPaused(bool paused) {
    if (paused == paused_ || !started_) {
        paused_ = paused;
        return;
    }
    if (paused) {
        positionSeconds();  // brings the reported position up to what has been heard
        SDL_PauseAudioDevice(device_, 1);
    } else {
        // Buffers handed out but not heard before the pause are handed out again.
        restartAt(static_cast<int64_t>(reported_));
        SDL_PauseAudioDevice(device_, 0);
    }
    paused_ = paused;
}

void AudioOutput::seek(double seconds) {
    const double frames =
        std::clamp(seconds * music_.sampleRate(), 0.0, static_cast<double>(music_.frameCount()));
    restartAt(static_cast<int64_t>(frames));
}

void AudioOutput::fill(void* self, uint8_t* stream, int length) {
    auto& out = *static_cast<AudioOutput*>(self);
    const uint64_t now = SDL_GetPerformanceCounter();
    const int64_t frames = length / static_cast<int>(2 * sizeof(float));
    const int64_t from = out.handed_.load();  // only this thread writes it
    // Ended is read first: the decoded count read after it is then the music's final length.
    const bool ended = out.music_.decodingEnded();
    const int64_t ready = out.music_.decodedFrames();
    const int64_t available = std::clamp<int64_t>(ready - from, 0, frames);
    if (available > 0)
        std::memcpy(stream, out.music_.data() + from * 2,
                    static_cast<size_t>(available) * 2 * sizeof(float));
    std::memset(stream + available * 2 * sizeof(float), 0,
                static_cast<size_t>(length) - static_cast<size_t>(available) * 2 * sizeof(float));
    // Past the end the device gets silence, and the handed count keeps growing so the clock
    // reaches the end of the music once its last samples have been heard. Short of samples
    // still being decoded it stops at them, so the clock waits for the decoder instead of
    // running past music it never played.
    const int64_t handed = ended || available == frames ? from + frames : from + available;

    const uint64_t sequence = out.sequence_.load();
    out.sequence_.store(sequence + 1);
    out.handedBefore_.store(from);
    out.handed_.store(handed);
    out.callbackCounter_.store(now);
    out.sequence_.store(sequence + 2);
}

double AudioOutput::estimateFrames() const {
    int64_t before = 0, handed = 0;
    uint64_t counter = 0;
    for (;;) {
        const uint64_t sequence = sequence_.load();
        if (sequence & 1) {  // the callback is between its stores, or was preempted there
            std::this_thread::yield();
            continue;
        }
        before = handedBefore_.load();
        handed = handed_.load();
        counter = callbackCounter_.load();
        if (sequence_.load() == sequence) break;
    }
    if (counter == 0) return static_cast<double>(startFrame_);  // no callback yet
    // When the callback runs, the buffer handed by the previous one has just started to play;
    // from then on playback advances in real time until it reaches what has been handed out.
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - counter) / counterHz_;
    const double playing = std::min(static_cast<double>(before) + elapsed * music_.sampleRate(),
                                    static_cast<double>(handed));
    return std::max(0.0, playing - bufferFrames_);
}

double AudioOutput::positionSeconds() const {
    if (!started_) return 0;
    // Paused, the device gets no more callbacks: the position holds where the pause found it.
    if (!paused_)
        reported_ = std::max(reported_,
                             std::min(estimateFrames(), static_cast<double>(music_.frameCount())));
    return reported_ / music_.sampleRate();
}

bool AudioOutput::isPlaying() const {
    if (started_ && paused_) return true;
    if (!started_ || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return false;
    const uint64_t last = std::max(callbackCounter_.load(), startCounter_);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (static_cast<double>(now - last) / counterHz_ > kStallSeconds) return false;
    return std::max(reported_, estimateFrames()) < static_cast<double>(music_.frameCount());
}

const char* AudioOutput::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

// [SECTION] MonotonicClock

MonotonicClock::MonotonicClock(const MusicStream& music) : music_(&music) {
    music.frameCount();  // waits for the length, so the checks below never wait
}

double MonotonicClock::length() const {
    return music_ ? music_->lengthSeconds() : length_;
}

double MonotonicClock::elapsed() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void MonotonicClock::startAt(double seconds) {
    runFrom(std::max(0.0, seconds));
    pausedAt_ = std::max(0.0, seconds);
    started_ = true;
}

void MonotonicClock::runFrom(double seconds) {
    // The run starts once the music is decoded that far: held at its decoded end, the clock
    // would otherwise show moments before the start.
    if (music_) music_->waitForFrames(static_cast<int64_t>(seconds * music_->sampleRate()));
    start_ = Clock::now() -
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void MonotonicClock::setPaused(bool paused) {
    if (paused == paused_) return;
    if (paused)
        pausedAt_ = positionSeconds();
    else
        runFrom(pausedAt_);
    paused_ = paused;
}

void MonotonicClock::seek(double seconds) {
    const double target = std::clamp(seconds, 0.0, length());
    if (paused_) {
        if (music_) music_->waitForFrames(static_cast<int64_t>(target * music_->sampleRate()));
        pausedAt_ = target;
    } else {
        runFrom(target);
    }
}

double MonotonicClock::positionSeconds() const {
    if (!started_) return 0;
    if (paused_) return pausedAt_;
    double position = std::min(elapsed(), length());
    // Held at the samples decoded so far, should decoding ever be behind.
    if (music_)
        position =
            std::min(position, static_cast<double>(music_->decodedFrames()) / music_->sampleRate());
    return position;
}

bool MonotonicClock::isPlaying() const {
    return started_ && (paused_ || elapsed() < length());
}

// [SECTION] Choosing the clock

std::unique_ptr<PlaybackClock> openPlaybackClock(const MusicStream& music, bool wantAudio,
                                                 std::string* note) {
    if (note) note->clear();
    if (wantAudio) {
        try {
            return std::make_unique<AudioOutput>(music);
        } catch (const AudioError& e) {
            if (note) *note = std::string(e.what()) + "; playing silently";
        }
    }
    return std::make_unique<MonotonicClock>(music);
}

}  // namespace qf
