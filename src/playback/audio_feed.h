#pragma once

// The music's way into the graph: fifty times per second of music, the samples at that point
// (left plus right, one value per stereo frame) are written into the audio target, an array
// operator, and the target is invalidated so spectra, histories and band sums recompute.
//
// Taking turns with the frame loop: the feed runs on the main thread, never on the audio
// thread. The frame loop calls update() with the music position at the start of each frame,
// before setTime, and nothing touches the graph between frames. A block boundary that playback
// passes while a frame is being drawn is thus handed over at the start of the next frame. The
// samples come from the decoded music, not from the audio device, so the audio thread shares
// nothing with the graph and no lock is needed. When several boundaries pass within one frame
// only the newest is delivered: the older ones would be overwritten before any consumer pulled
// them anyway, since consumers compute only when the frame asks for their results.

#include <cstdint>
#include <vector>

#include "playback/music_stream.h"

namespace qf {

class Operator;
class ArrayOperator;

class AudioFeed {
public:
    // 0.02 s as the nearest float: the block length and the boundary times are computed from
    // this value, so 50 blocks are a hair shorter than a second.
    static constexpr double kBlockSeconds = static_cast<double>(0.02f);

    // audioTarget may be null or an operator that is not an array: the feed then does nothing.
    // The music must outlive the feed; it may still be decoding (its length must be known,
    // which this waits for).
    AudioFeed(const MusicStream& music, Operator* audioTarget);

    // Frames in one block: kBlockSeconds times the sample rate, rounded to nearest (882 at
    // 44.1 kHz; the exact product, 881.99998, truncated would put every boundary one frame
    // early). At least 1.
    int64_t blockFrames() const { return block_; }
    // The registered boundaries in increasing order, from 1; boundary b sits at frame
    // b * blockFrames(). The last one may lie past the end of the music.
    const std::vector<int64_t>& boundaries() const { return boundaries_; }
    // The frame of a music position in seconds: the frames fully played by then (floor), >= 0.
    int64_t framesAt(double seconds) const;
    // The newest registered boundary at or before positionFrames, 0 before the first.
    int64_t boundaryAt(int64_t positionFrames) const;
    // The boundary whose samples the target holds, 0 when none (never fed, or reset).
    int64_t delivered() const { return delivered_; }

    // Writes the samples from frame b * blockFrames() on into the target: element i = right +
    // left of frame b * blockFrames() + i (summed in double, rounded to float), 0 past the end
    // of the music. Then invalidates the target and leaves it clean, so its own process (which
    // would refill it from its parameters) does not run while consumers recompute. Music still
    // decoding in the background is waited for up to MusicStream::kReadTimeout (then this
    // throws MusicError); frames that a failed decoding never produced read as 0.
    void deliver(int64_t boundary);
    // Called by the frame loop at the start of each frame with the music position. Delivers
    // the boundary the position has reached when the target does not already hold it, and
    // returns whether it did. A position before every boundary after a delivery (rendering
    // again from the start) invalidates the target and leaves it dirty, so it refills from
    // its own parameters as if it had never been fed. Backward jumps deliver like forward
    // ones: what the target holds depends only on the position, never on the path taken.
    bool update(int64_t positionFrames);
    // The target as it stands at `seconds` of music, whatever it held before (offline
    // rendering, seeking). Returns the boundary delivered, 0 for the unfed state.
    int64_t deliverAt(double seconds);

private:
    void reset();

    const MusicStream& music_;
    ArrayOperator* target_;  // null when the feed does nothing
    int64_t block_;          // frames
    std::vector<int64_t> boundaries_;
    int64_t delivered_ = 0;
};

}  // namespace qf
