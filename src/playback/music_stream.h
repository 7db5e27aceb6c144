#pragma once

// The show's music, decoded whole before playback: the clock plays it and the audio feed reads
// it, so neither decodes on the fly and both see the very same samples.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace qf {

// A music file that cannot be used. The message names the file and what is wrong with it.
class MusicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MusicStream {
public:
    // Longest music decode accepts (frames are 8 bytes, so about 850 MB at 48 kHz): the bound
    // keeps a huge or endless stream from exhausting memory.
    static constexpr double kMaxSeconds = 30 * 60;

    // Decodes a whole MP3 file to interleaved stereo floats; mono is duplicated to both
    // channels. Throws MusicError when the file cannot be read, is empty, holds no decodable
    // MPEG audio, changes its sample rate midway, or is longer than kMaxSeconds.
    static MusicStream decode(const std::filesystem::path& file);

    // Music from samples already at hand (tests, tools): interleaved left, right. Throws
    // MusicError for a rate <= 0 or an odd sample count.
    static MusicStream fromSamples(int32_t sampleRate, std::vector<float> interleaved);

    int32_t sampleRate() const { return sampleRate_; }  // frames per second
    int64_t frameCount() const { return static_cast<int64_t>(samples_.size() / 2); }
    double lengthSeconds() const { return static_cast<double>(frameCount()) / sampleRate_; }
    // Interleaved left, right; frameCount() * 2 values in -1..1.
    std::span<const float> samples() const { return samples_; }

private:
    MusicStream(int32_t sampleRate, std::vector<float> interleaved)
        : sampleRate_(sampleRate), samples_(std::move(interleaved)) {}

    int32_t sampleRate_;
    std::vector<float> samples_;
};

}  // namespace qf
