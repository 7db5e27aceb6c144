#include "playback/music_stream.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace qf {

// [SECTION] Helpers

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Decoder = std::unique_ptr<mpg123_handle, HandleDeleter>;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Decoded frames handed to readers at a time: about 0.37 s at 44.1 kHz, small enough that a
// reader waiting for the start of the music waits only milliseconds.
constexpr int64_t kChunkFrames = 16384;

// The background decoder's niceness: a tenth of the share of a normal thread when the cores
// are contended, still many times playback speed.
constexpr int kDecoderNice = 10;

std::string describe(const std::filesystem::path& file) {
    return "music file \"" + file.string() + "\"";
}

std::string notDecodableText(const std::filesystem::path& file, const std::string& reason) {
    return describe(file) + " is not an MP3 that can be decoded: " + reason;
}

[[noreturn]] void notDecodable(const std::filesystem::path& file, const std::string& reason) {
    throw MusicError(notDecodableText(file, reason));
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

// Storage for the samples, mapped once at its final size and never zero-filled ahead: pages
// appear as the decoder first writes them. Transparent huge pages are asked for, because a
// page fault per 4 KiB over tens of megabytes costs more than decoding them.
class SampleBuffer {
public:
    SampleBuffer() = default;
    explicit SampleBuffer(size_t floats) {
        constexpr size_t kHugePage = size_t{2} << 20;
        const size_t bytes = (floats * sizeof(float) + kHugePage - 1) / kHugePage * kHugePage;
        mappedBytes_ = bytes + kHugePage;  // room to start on a huge page boundary
        void* base = ::mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = base;
        const auto at = reinterpret_cast<uintptr_t>(base);
        const uintptr_t aligned = (at + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
        data_ = reinterpret_cast<float*>(aligned);
        ::madvise(data_, bytes, MADV_HUGEPAGE);  // a hint; ignored where unsupported
    }
    SampleBuffer(SampleBuffer&& other) noexcept
        : base_(std::exchange(other.base_, nullptr)),
          mappedBytes_(std::exchange(other.mappedBytes_, 0)),
          data_(std::exchange(other.data_, nullptr)) {}
    SampleBuffer& operator=(SampleBuffer&& other) noexcept {
        std::swap(base_, other.base_);
        std::swap(mappedBytes_, other.mappedBytes_);
        std::swap(data_, other.data_);
        return *this;
    }
    ~SampleBuffer() {
        if (base_) ::munmap(base_, mappedBytes_);
    }
    float* data() const { return data_; }

private:
    void* base_ = nullptr;
    size_t mappedBytes_ = 0;
    float* data_ = nullptr;
};

}  // namespace

// [SECTION] Decoding state

struct MusicStream::State {
    std::filesystem::path file;
    int32_t rate = 0;
    int channels = 0;
    FileDescriptor fd;
    Decoder decoder;
    ProgressHook progress;

    std::vector<float> owned;  // fromSamples
    SampleBuffer buffer;       // decoding
    const float* data = nullptr;

    // Published with release order and read with acquire: the samples below `decoded` and
    // `data` are visible to whoever sees the count.
    std::atomic<int64_t> length{-1};  // frames; -1 until counted
    std::atomic<int64_t> decoded{0};  // frames whose samples are final
    std::atomic<bool> ended{false};
    std::atomic<bool> stop{false};
    // Frames decoding stops at until someone asks for more (a start-up holds the rest back);
    // readers that need frames past it lift it, so it can never keep them waiting.
    mutable std::atomic<int64_t> holdAt{std::numeric_limits<int64_t>::max()};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string failure;  // guarded by mutex
    std::thread worker;

    // The decoding after the first frame's header: counts the frames, sizes the storage and
    // decodes into it. Any fault ends it early with failure set; it never throws.
    void run();
    void decodeAll();
    void publish(int64_t frames) {
        decoded.store(frames, std::memory_order_release);
        { const std::lock_guard lock(mutex); }
        changed.notify_all();
        if (progress) progress(frames);
    }
    void finish(std::string fault) {
        {
            const std::lock_guard lock(mutex);
            failure = std::move(fault);
            length.store(decoded.load(std::memory_order_relaxed), std::memory_order_release);
            ended.store(true, std::memory_order_release);
        }
        changed.notify_all();
        decoder.reset();  // the file is no longer needed
        fd = FileDescriptor();
    }
    void lift() const {
        holdAt.store(std::numeric_limits<int64_t>::max(), std::memory_order_release);
        { const std::lock_guard lock(mutex); }
        changed.notify_all();
    }
    // Waits until `ready` holds or timeout passes; returns whether it holds.
    template <typename Ready>
    bool waitFor(std::chrono::milliseconds timeout, Ready ready) const {
        if (ready()) return true;
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, ready);
    }
};

void MusicStream::State::run() {
    try {
        decodeAll();
    } catch (const MusicError& e) {
        finish(e.what());
    } catch (const std::bad_alloc&) {
        finish(describe(file) + " does not fit in memory");
    }
}

void MusicStream::State::decodeAll() {
    mpg123_handle* h = decoder.get();
    // A full parse of the frame headers (no decoding): the exact length, so the storage is
    // sized once and never grows.
    if (mpg123_scan(h) != MPG123_OK) notDecodable(file, mpg123_strerror(h));
    const int64_t counted = mpg123_length(h);
    if (counted < 0) notDecodable(file, mpg123_strerror(h));
    if (static_cast<double>(counted) > kMaxSeconds * rate)
        throw MusicError(describe(file) + " is longer than " +
                         std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes");
    // A second of slack: should decoding yield more than the headers promised, it is caught
    // below instead of overrunning.
    const int64_t capacity = counted + rate;
    buffer = SampleBuffer(static_cast<size_t>(capacity) * 2);
    data = buffer.data();
    {
        const std::lock_guard lock(mutex);
        length.store(counted, std::memory_order_release);
    }
    changed.notify_all();

    float* out = buffer.data();
    std::vector<float> mono;  // a chunk of mono samples, spread to both channels below
    int64_t frames = 0;
    for (;;) {
        if (frames >= holdAt.load(std::memory_order_acquire)) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                return stop.load() || frames < holdAt.load(std::memory_order_acquire);
            });
        }
        if (stop.load(std::memory_order_relaxed)) throw MusicError(describe(file) + ": stopped");
        const int64_t room = std::min(kChunkFrames, capacity - frames);
        if (room == 0)
            notDecodable(file, "it holds more audio than its " + std::to_string(counted) +
                                   " frames announce");
        // Stereo lands in place; mono goes through a chunk of its own.
        float* into = out + frames * 2;
        size_t wanted = static_cast<size_t>(room) * 2 * sizeof(float);
        if (channels == 1) {
            mono.resize(static_cast<size_t>(room));
            into = mono.data();
            wanted = static_cast<size_t>(room) * sizeof(float);
        }
        size_t bytes = 0;
        const int status = mpg123_read(h, into, wanted, &bytes);
        if (status == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int encoding = 0;
            mpg123_getformat(h, &newRate, &channels, &encoding);
            if (newRate != rate)
                notDecodable(file, "the sample rate changes from " + std::to_string(rate) + " to " +
                                       std::to_string(newRate) + " Hz");
        } else if (status != MPG123_OK && status != MPG123_DONE) {
            // Damage after good audio fails too: a show that quietly ends early is worse.
            std::string reason = mpg123_strerror(h);
            if (frames > 0) {
                char at[64];
                std::snprintf(at, sizeof at, " (after %.3f s of audio)",
                              static_cast<double>(frames) / rate);
                reason += at;
            }
            notDecodable(file, reason);
        }
        if (into == mono.data()) {
            const size_t values = bytes / sizeof(float);
            for (size_t i = 0; i < values; ++i) {
                out[(static_cast<size_t>(frames) + i) * 2] = mono[i];
                out[(static_cast<size_t>(frames) + i) * 2 + 1] = mono[i];
            }
            frames += static_cast<int64_t>(values);
        } else {
            frames += static_cast<int64_t>(bytes / (2 * sizeof(float)));
        }
        if (bytes > 0) publish(frames);
        if (status == MPG123_DONE) break;
    }
    if (frames == 0) notDecodable(file, "no audio frames");
    finish({});
}

// [SECTION] MusicStream

MusicStream::MusicStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
MusicStream::MusicStream(MusicStream&&) noexcept = default;

MusicStream& MusicStream::operator=(MusicStream&& other) noexcept {
    if (this != &other) {
        stopDecoding();
        state_ = std::move(other.state_);
    }
    return *this;
}

MusicStream::~MusicStream() {
    stopDecoding();
}

void MusicStream::decodeRest() {
    state_->lift();
}

void MusicStream::stopDecoding() {
    if (state_ && state_->worker.joinable()) {
        {
            const std::lock_guard lock(state_->mutex);
            state_->stop.store(true);
        }
        state_->changed.notify_all();
        state_->worker.join();
    }
}

MusicStream MusicStream::decodeInBackground(const std::filesystem::path& file,
                                            ProgressHook progress, double firstSeconds) {
    MusicStream music(open(file, std::move(progress)));
    State* s = music.state_.get();
    if (firstSeconds < kMaxSeconds)
        s->holdAt.store(static_cast<int64_t>(std::max(firstSeconds, 0.0) * s->rate));
    s->worker = std::thread([s] {
        // Behind the start-up work in the queue for a core: the decoder only has to stay ahead
        // of the playhead, which it does at a fraction of one core, while the window, the
        // loader and llvmpipe's threads are what the viewer waits for. Linux takes a thread id
        // here and changes that thread alone.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kDecoderNice);
        s->run();
    });
    return music;
}

MusicStream MusicStream::decode(const std::filesystem::path& file) {
    MusicStream music(open(file, {}));
    music.state_->run();
    const std::string fault = music.failure();
    if (!fault.empty()) throw MusicError(fault);
    return music;
}

MusicStream MusicStream::fromSamples(int32_t sampleRate, std::vector<float> interleaved) {
    if (sampleRate <= 0)
        throw MusicError("music sample rate must be positive, not " + std::to_string(sampleRate));
    if (interleaved.size() % 2 != 0)
        throw MusicError("stereo music needs an even number of samples, not " +
                         std::to_string(interleaved.size()));
    auto s = std::make_unique<State>();
    s->rate = sampleRate;
    s->channels = 2;
    const auto frames = static_cast<int64_t>(interleaved.size() / 2);
    s->owned = std::move(interleaved);
    s->data = s->owned.data();
    s->decoded.store(frames);
    s->length.store(frames);
    s->ended.store(true);
    return MusicStream(std::move(s));
}

int32_t MusicStream::sampleRate() const {
    return state_->rate;
}

int64_t MusicStream::frameCount() const {
    const State& s = *state_;
    if (!s.waitFor(kReadTimeout, [&] { return s.length.load(std::memory_order_acquire) >= 0; }))
        throw MusicError(describe(s.file) + ": its length is still unknown after " +
                         std::to_string(kReadTimeout.count() / 1000) + " s of decoding");
    return s.length.load(std::memory_order_acquire);
}

std::span<const float> MusicStream::samples() const {
    const State& s = *state_;
    s.lift();
    if (!s.waitFor(kReadTimeout, [&] { return s.ended.load(std::memory_order_acquire); }))
        throw MusicError(describe(s.file) + " is still decoding after " +
                         std::to_string(kReadTimeout.count() / 1000) + " s");
    const std::string fault = failure();
    if (!fault.empty()) throw MusicError(fault);
    return {s.data, static_cast<size_t>(s.decoded.load(std::memory_order_acquire)) * 2};
}

int64_t MusicStream::decodedFrames() const {
    return state_->decoded.load(std::memory_order_acquire);
}

bool MusicStream::decodingEnded() const {
    return state_->ended.load(std::memory_order_acquire);
}

int64_t MusicStream::waitForFrames(int64_t frames, std::chrono::milliseconds timeout) const {
    const State& s = *state_;
    if (frames > s.holdAt.load(std::memory_order_acquire)) s.lift();
    s.waitFor(timeout, [&] {
        return s.ended.load(std::memory_order_acquire) ||
               s.decoded.load(std::memory_order_acquire) >= frames;
    });
    return decodedFrames();
}

std::string MusicStream::failure() const {
    const std::lock_guard lock(state_->mutex);
    return state_->failure;
}

const float* MusicStream::data() const {
    // Set before the length is published; the acquire makes it visible with it.
    state_->length.load(std::memory_order_acquire);
    return state_->data;
}

std::unique_ptr<MusicStream::State> MusicStream::open(const std::filesystem::path& file,
                                                      ProgressHook progress) {
    // O_NONBLOCK so that a FIFO cannot stall the open; regular files ignore it.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw MusicError("cannot open " + describe(file) + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw MusicError("cannot open " + describe(file) + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw MusicError(describe(file) + " is a directory");
    // Devices and pipes can be endless (or endless junk): only a file has a known end.
    if (!S_ISREG(info.st_mode)) throw MusicError(describe(file) + " is not a regular file");
    if (info.st_size == 0) throw MusicError(describe(file) + " is empty");

    Decoder decoder = openDecoder(file);
    mpg123_handle* h = decoder.get();
    if (mpg123_open_fd(h, fd.get()) != MPG123_OK) notDecodable(file, mpg123_strerror(h));
    // mpg123 gives up on junk after its resync limit (1 KiB by default) without finding a
    // frame, so a file that is not MPEG audio is refused here, quickly.
    long rate = 0;
    int channels = 0, encoding = 0;
    const int status = mpg123_getformat(h, &rate, &channels, &encoding);
    if (status == MPG123_DONE) notDecodable(file, "no audio frames");
    if (status != MPG123_OK) notDecodable(file, mpg123_strerror(h));

    auto s = std::make_unique<State>();
    s->file = file;
    s->rate = static_cast<int32_t>(rate);
    s->channels = channels;
    s->fd = std::move(fd);
    s->decoder = std::move(decoder);
    s->progress = std::move(progress);
    return s;
}

}  // namespace qf
