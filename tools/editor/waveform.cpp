/*
 * Reduces the music to one lowest and highest sample per block and answers span() from those.
 * update() has to be called as decoding goes on; blocks_ only grows, so its size is the next block
 * to read.
 */
#include "waveform.h"

#include <algorithm>
#include <cmath>

#include "playback/music_stream.h"

namespace qf::editor {

Waveform::Waveform(const MusicStream& music)
    : music_(music), rate_(static_cast<double>(music.sampleRate())) {}

void Waveform::update() {
    const int64_t decoded = music_.decodedFrames();
    const float* samples = music_.data();
    // Only full blocks are taken: with 600 frames decoded, blocks 0 and 1 are stored and the other
    // 88 frames wait until 768 are there.
    for (int64_t block = static_cast<int64_t>(blocks_.size());
         (block + 1) * kBlockFrames <= decoded; ++block) {
        Span span{1, -1};
        const float* at = samples + block * kBlockFrames * 2;
        for (int64_t i = 0; i < kBlockFrames * 2; ++i) {
            span.low = std::min(span.low, at[i]);
            span.high = std::max(span.high, at[i]);
        }
        blocks_.push_back(span);
    }
}

Waveform::Span Waveform::span(double from, double to) const {
    const auto first = static_cast<int64_t>(std::floor(from * rate_ / kBlockFrames));
    const auto last = static_cast<int64_t>(std::ceil(to * rate_ / kBlockFrames));
    const int64_t begin = std::clamp<int64_t>(first, 0, static_cast<int64_t>(blocks_.size()));
    // Reads at least one block even when from and to fall on the same block edge.
    const int64_t end =
        std::clamp<int64_t>(std::max(last, first + 1), 0, static_cast<int64_t>(blocks_.size()));
    if (begin >= end) return {};
    Span span{1, -1};
    for (int64_t b = begin; b < end; ++b) {
        span.low = std::min(span.low, blocks_[static_cast<size_t>(b)].low);
        span.high = std::max(span.high, blocks_[static_cast<size_t>(b)].high);
    }
    return span;
}

}  // namespace qf::editor
