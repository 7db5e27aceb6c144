#pragma once

// The music's outline for the timeline: the lowest and highest sample of each short block,
// gathered as the music decodes, so that a row of pixels over any stretch reads a few blocks
// each instead of the samples.

#include <cstdint>
#include <vector>

namespace qf {
class MusicStream;
}

namespace qf::editor {

class Waveform {
public:
    static constexpr int64_t kBlockFrames = 256;  // about 5 ms at 48 kHz

    // The music must outlive the waveform.
    explicit Waveform(const MusicStream& music);

    // Takes the blocks decoded since the last call.
    void update();

    struct Span {
        float low = 0, high = 0;  // -1 .. 1; both 0 where nothing is decoded yet
    };
    // The span of the music from `from` to `to` seconds (both channels).
    Span span(double from, double to) const;

private:
    const MusicStream& music_;
    double rate_;
    std::vector<Span> blocks_;
};

}  // namespace qf::editor
