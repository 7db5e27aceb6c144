#pragma once

// The show's music as interleaved stereo floats: the clock plays it and the audio feed reads it,
// so neither decodes on the fly and both see the very same samples.
//
// decodeInBackground checks the file's start at once; a thread of its own then checks every
// frame header of the file (a tenth of the decoding's work, done first) and decodes while the
// window opens and the graph loads. Its samples become final in order from the start:
// decodedFrames() says how far, and readers that get ahead wait for them (waitForFrames). The
// storage is sized once from the length libmpg123 counts in the file and never moves, so
// samples already decoded can be read while later ones are written. Only as much of the music
// as a show can reach need be held (MusicSpan): the rest is checked, not decoded. A show's reach
// is known once its stream is read, after the decoding started: the decoder checks the file
// meanwhile and sizes its storage once told (keepOnly).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf {

// A music file that cannot be used. The message names the file and what is wrong with it.
class MusicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much of a music file is held: `seconds` and `framesAfter` frames beyond (unbounded by
// default). Frames past it are never decoded, and the music ends there.
struct MusicSpan {
    double seconds = 1e9;
    int64_t framesAfter = 0;
};

class MusicStream {
public:
    // Longest music decode accepts (frames are 8 bytes, so about 850 MB at 48 kHz): the bound
    // keeps a huge or endless stream from exhausting memory.
    static constexpr double kMaxSeconds = 30 * 60;
    // How long a reader waits for samples that are not decoded yet. Decoding runs far faster
    // than playback, so only a stalled machine ever reaches this.
    static constexpr std::chrono::milliseconds kReadTimeout{10000};

    // Called on the decoding thread each time more samples are final, with the frames decoded
    // so far (tests hold the decoder here to see readers wait).
    using ProgressHook = std::function<void(int64_t decodedFrames)>;

    // Decodes a whole MP3 file to interleaved stereo floats; mono is duplicated to both
    // channels. Throws MusicError when the file cannot be read, is empty, is another kind of
    // audio file, holds no decodable MPEG audio, is damaged after good audio, changes its
    // sample rate midway, has free-format frames (which ffmpeg cannot read), or is longer than
    // kMaxSeconds.
    static MusicStream decode(const std::filesystem::path& file);

    // Opens the file and decodes its first frame now, so a file that is not MPEG audio throws
    // MusicError at once, as decode does; the rest is checked and decoded on a background
    // thread. Faults found later (damage midway, a length beyond kMaxSeconds) are kept:
    // checkWhole() and samples() throw them, and decoding ends at them. With firstSeconds,
    // only that much is decoded until decodeRest() or a reader that needs more: a start-up
    // keeps the cores for itself. Without keep, nothing is decoded and the length is not known
    // until keepOnly() says how much to hold.
    static MusicStream decodeInBackground(const std::filesystem::path& file,
                                          ProgressHook progress = {},
                                          double firstSeconds = kMaxSeconds,
                                          std::optional<MusicSpan> keep = MusicSpan{});
    // How much of the music to hold, for a decode started without saying; once only.
    void keepOnly(MusicSpan keep);
    // Lets a held decode go on to the end.
    void decodeRest();

    // Music from samples already at hand (tests, tools): interleaved left, right. Throws
    // MusicError for a rate <= 0 or an odd sample count.
    static MusicStream fromSamples(int32_t sampleRate, std::vector<float> interleaved);

    MusicStream(MusicStream&&) noexcept;
    MusicStream& operator=(MusicStream&&) noexcept;
    // Stops a background decode that is still running.
    ~MusicStream();

    int32_t sampleRate() const;  // frames per second
    // The music's length in frames. While decoding runs this is the length libmpg123 counted
    // in the file (waiting, bounded, for that count, which takes milliseconds); once decoding
    // has ended it is the frames actually decoded, shorter after a failure.
    int64_t frameCount() const;
    double lengthSeconds() const { return static_cast<double>(frameCount()) / sampleRate(); }
    // Interleaved left, right; frameCount() * 2 values in -1..1. Waits for the whole decode
    // (throwing MusicError if it does not end within kReadTimeout) and throws the failure that
    // ended it early, if any.
    std::span<const float> samples() const;

    // Frames whose samples are final: data()[0 .. 2 * decodedFrames()) may be read at any time
    // from any thread. All of them once decoding has ended.
    int64_t decodedFrames() const;
    // Whether decoding has ended, completely or early by a failure; decodedFrames() is then
    // the music's final length.
    bool decodingEnded() const;
    // Waits until `frames` frames are decoded, decoding has ended, or `timeout` passed, and
    // returns decodedFrames().
    int64_t waitForFrames(int64_t frames, std::chrono::milliseconds timeout = kReadTimeout) const;
    // Waits, within kReadTimeout, for the check of every frame of the file (milliseconds after
    // the start) and throws MusicError naming any fault in it, as decoding the whole file
    // would. A show checked so is never ended midway by its music.
    void checkWhole() const;
    // The first fault found, by the check of the frames or by decoding, or empty; decoding
    // ends at it. Never set for decode() and fromSamples(), which throw instead.
    std::string failure() const;
    // The samples' storage: stable for the stream's life, final up to decodedFrames().
    const float* data() const;

private:
    struct State;
    explicit MusicStream(std::unique_ptr<State> state);
    // Opens the file and reads up to the first frame's header: the checks that refuse a file
    // at once. The decoder is left at the start of the audio.
    static std::unique_ptr<State> open(const std::filesystem::path& file, ProgressHook progress);
    void stopDecoding();

    std::unique_ptr<State> state_;
};

}  // namespace qf
