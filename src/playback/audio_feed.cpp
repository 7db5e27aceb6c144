#include "playback/audio_feed.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "array/array_operator.h"

namespace qf {

AudioFeed::AudioFeed(const MusicStream& music, Operator* audioTarget)
    : music_(music),
      target_(asArray(audioTarget)),
      block_(std::max<int64_t>(1, std::llround(kBlockSeconds * music.sampleRate()))) {
    // One boundary per 20 ms step of the music's length. The step times are float products,
    // so late in a long track a step can round onto the previous block (a repeat, dropped
    // here) and the next block then goes unregistered: the feed simply skips it.
    const double steps = music.lengthSeconds() * 50;
    for (int64_t i = 0; static_cast<double>(i) < steps; ++i) {
        const float seconds = static_cast<float>(i) * 0.02f;
        const int64_t frame = std::llround(static_cast<double>(seconds) * music.sampleRate());
        const int64_t boundary = frame / block_ + 1;
        if (boundaries_.empty() || boundary > boundaries_.back()) boundaries_.push_back(boundary);
    }
}

int64_t AudioFeed::framesAt(double seconds) const {
    if (!(seconds > 0)) return 0;  // also NaN
    const double frames = std::floor(seconds * music_.sampleRate());
    // Far beyond any music; keeps the conversion defined for huge or infinite times.
    constexpr double kFar = 0x1p52;
    return static_cast<int64_t>(std::min(frames, kFar));
}

int64_t AudioFeed::boundaryAt(int64_t positionFrames) const {
    const auto after = std::upper_bound(
        boundaries_.begin(), boundaries_.end(), positionFrames,
        [this](int64_t position, int64_t boundary) { return position < boundary * block_; });
    return after == boundaries_.begin() ? 0 : *(after - 1);
}

void AudioFeed::deliver(int64_t boundary) {
    if (!target_) return;
    FloatArray& out = target_->getArray();
    const int64_t frames = music_.frameCount();
    // A boundary beyond the music reads only silence; checked first so the product below
    // cannot overflow.
    const bool inside = boundary >= 0 && boundary <= frames / block_;
    const int64_t first = inside ? boundary * block_ : frames;
    // Music still decoding in the background: wait for the frames this block reads.
    const int64_t needed = std::min(frames, first + std::max(out.count(), 0));
    int64_t ready = music_.decodedFrames();
    if (ready < needed) {
        ready = music_.waitForFrames(needed);
        if (ready < needed && !music_.decodingEnded())
            throw MusicError("decoding the music fell behind: frame " + std::to_string(needed) +
                             " was not ready after " +
                             std::to_string(MusicStream::kReadTimeout.count() / 1000) + " s");
    }
    // Frames that decoding ended without (a damaged file) read as silence, as past the end.
    const int64_t end = std::min(frames, ready);
    const float* samples = music_.data();
    for (int32_t i = 0; i < out.count(); ++i) {
        const int64_t frame = first + i;
        if (frame < end) {
            const auto at = static_cast<size_t>(frame) * 2;
            out[i] = static_cast<float>(static_cast<double>(samples[at + 1]) +
                                        static_cast<double>(samples[at]));
        } else {
            out[i] = 0.0f;
        }
    }
    target_->invalidate();
    target_->clearDirty();
    delivered_ = boundary;
}

bool AudioFeed::update(int64_t positionFrames) {
    if (!target_) return false;
    const int64_t boundary = boundaryAt(positionFrames);
    if (boundary == delivered_) return false;
    if (boundary == 0)
        reset();
    else
        deliver(boundary);
    return true;
}

int64_t AudioFeed::deliverAt(double seconds) {
    if (!target_) return 0;
    const int64_t boundary = boundaryAt(framesAt(seconds));
    if (boundary == 0)
        reset();
    else
        deliver(boundary);
    return boundary;
}

void AudioFeed::reset() {
    target_->invalidate();
    delivered_ = 0;
}

}  // namespace qf
