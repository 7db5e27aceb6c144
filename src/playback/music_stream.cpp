#include "playback/music_stream.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace qf {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Decoder = std::unique_ptr<mpg123_handle, HandleDeleter>;

std::string describe(const std::filesystem::path& file) {
    return "music file \"" + file.string() + "\"";
}

[[noreturn]] void notDecodable(const std::filesystem::path& file, const std::string& reason) {
    throw MusicError(describe(file) + " is not an MP3 that can be decoded: " + reason);
}

// A decoder that delivers 32-bit floats at whatever rate and channel count the stream has,
// so mpg123 never resamples and mono reaches us as mono.
Decoder openDecoder(const std::filesystem::path& file) {
    mpg123_init();  // a no-op on current libmpg123, required by older ones
    int error = MPG123_OK;
    Decoder decoder(mpg123_new(nullptr, &error));
    if (!decoder) notDecodable(file, mpg123_plain_strerror(error));
    mpg123_handle* h = decoder.get();
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) !=
            MPG123_OK)
            notDecodable(file, mpg123_strerror(h));
    }
    return decoder;
}

}  // namespace

MusicStream MusicStream::decode(const std::filesystem::path& file) {
    // O_NONBLOCK so that a FIFO cannot stall the open; regular files ignore it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw MusicError("cannot open " + describe(file) + ": " + std::strerror(errno));
    const FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw MusicError("cannot open " + describe(file) + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw MusicError(describe(file) + " is a directory");
    // Devices and pipes can be endless (or endless junk): only a file has a known end.
    if (!S_ISREG(info.st_mode)) throw MusicError(describe(file) + " is not a regular file");
    if (info.st_size == 0) throw MusicError(describe(file) + " is empty");

    Decoder decoder = openDecoder(file);
    mpg123_handle* h = decoder.get();
    if (mpg123_open_fd(h, fd) != MPG123_OK) notDecodable(file, mpg123_strerror(h));

    // mpg123 gives up on junk after its resync limit (1 KiB by default) without finding a
    // frame, so a scan over a file that is not MPEG audio ends quickly with an error.
    std::vector<float> interleaved;
    std::vector<float> chunk(16384);
    long rate = 0;
    int channels = 0;
    for (;;) {
        size_t bytes = 0;
        const int status = mpg123_read(h, chunk.data(), chunk.size() * sizeof(float), &bytes);
        if (status == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int encoding = 0;
            mpg123_getformat(h, &newRate, &channels, &encoding);
            if (rate != 0 && newRate != rate)
                notDecodable(file, "the sample rate changes from " + std::to_string(rate) + " to " +
                                       std::to_string(newRate) + " Hz");
            rate = newRate;
        } else if (status != MPG123_OK && status != MPG123_DONE) {
            // Damage after good audio fails too: a show that quietly ends early is worse.
            std::string reason = mpg123_strerror(h);
            if (!interleaved.empty()) {
                char at[64];
                std::snprintf(at, sizeof at, " (after %.3f s of audio)",
                              static_cast<double>(interleaved.size() / 2) / rate);
                reason += at;
            }
            notDecodable(file, reason);
        }
        const size_t values = bytes / sizeof(float);
        if (channels == 2) {
            interleaved.insert(interleaved.end(), chunk.begin(),
                               chunk.begin() + static_cast<std::ptrdiff_t>(values));
        } else {
            for (size_t i = 0; i < values; ++i) {
                interleaved.push_back(chunk[i]);
                interleaved.push_back(chunk[i]);
            }
        }
        if (rate > 0 && static_cast<double>(interleaved.size() / 2) > kMaxSeconds * rate)
            throw MusicError(describe(file) + " is longer than " +
                             std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes");
        if (status == MPG123_DONE) break;
    }
    if (interleaved.empty()) notDecodable(file, "no audio frames");
    interleaved.shrink_to_fit();
    return MusicStream(static_cast<int32_t>(rate), std::move(interleaved));
}

MusicStream MusicStream::fromSamples(int32_t sampleRate, std::vector<float> interleaved) {
    if (sampleRate <= 0)
        throw MusicError("music sample rate must be positive, not " + std::to_string(sampleRate));
    if (interleaved.size() % 2 != 0)
        throw MusicError("stereo music needs an even number of samples, not " +
                         std::to_string(interleaved.size()));
    return MusicStream(sampleRate, std::move(interleaved));
}

}  // namespace qf
