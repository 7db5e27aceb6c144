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
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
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

// mpg123 decodes free-format frames, but ffmpeg, which puts the music into videos, cannot read
// them: such a file is refused before any command uses it.
std::string freeFormatText(const std::filesystem::path& file) {
    return describe(file) +
           " is a free-format MP3 (its frame headers give no bit rate), which ffmpeg cannot "
           "read to put the music into a video; encode it again at a standard bit rate";
}

// Other audio files that libmpg123 would search for frame headers, and find some by chance in
// their samples: known by their first bytes, and named.
std::string otherAudioFormat(int fd) {
    char head[22] = {};
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return {};
    const std::string_view h(head, sizeof head);
    const std::string_view tag = h.substr(0, 4), kind = h.substr(8, 4);
    // A WAV may carry MPEG audio (format 0x50 or 0x55), which libmpg123 finds past its header.
    const auto format = static_cast<uint8_t>(head[20]) | static_cast<uint8_t>(head[21]) << 8;
    const bool mpeg = h.substr(12, 4) == "fmt " && (format == 0x50 || format == 0x55);
    if (tag == "RIFF" && kind == "WAVE" && !mpeg) return "a WAV file";
    if (tag == "RIFF" && kind != "WAVE") return "a RIFF file";
    if (tag == "FORM" && (kind == "AIFF" || kind == "AIFC")) return "an AIFF file";
    if (tag == "fLaC") return "a FLAC file";
    if (tag == "OggS") return "an Ogg file (Vorbis or Opus)";
    if (h.substr(4, 4) == "ftyp") return "an MP4 file (AAC or ALAC)";
    return {};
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
    std::optional<MusicSpan> keep = MusicSpan{};  // how much is held; guarded by mutex

    std::vector<float> owned;  // fromSamples
    SampleBuffer buffer;       // decoding
    const float* data = nullptr;

    // Published with release order and read with acquire: the samples below `decoded` and
    // `data` are visible to whoever sees the count.
    std::atomic<int64_t> length{-1};  // frames; -1 until counted
    std::atomic<int64_t> decoded{0};  // frames whose samples are final
    std::atomic<bool> checked{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> stop{false};
    // Frames decoding stops at until someone asks for more (a start-up holds the rest back);
    // readers that need frames past it lift it, so it can never keep them waiting.
    mutable std::atomic<int64_t> holdAt{std::numeric_limits<int64_t>::max()};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string failure;  // guarded by mutex; the first fault found
    std::thread worker;

    // The work after the first frame's header: checks every frame, counts the frames (the
    // check ends there) and sizes the storage, then decodes into it. Any fault ends it early
    // with failure set; it never throws.
    void run();
    // A pass over every frame header of the file, without decoding: throws MusicError for the
    // first fault decoding would meet, and for what only the video encoder would refuse.
    void checkFrames();
    // Counts the frames, maps the storage and publishes the length.
    struct Storage {
        int64_t capacity = 0;  // frames
        bool cut = false;      // the music is longer than it is kept
    };
    Storage sizeStorage();
    void decodeAll(const Storage& storage);
    // Decodes the next chunk at frame `frames` into the storage and returns the frames it
    // added; sets *done at the end of the stream.
    int64_t decodeChunk(int64_t frames, int64_t room, std::vector<float>& mono, bool* done);
    // How much to hold, once told.
    MusicSpan keptSpan() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop.load() || keep.has_value(); });
        if (!keep) throw MusicError(describe(file) + ": stopped");
        return *keep;
    }
    void waitWhileHeld(int64_t frames) {
        if (frames < holdAt.load(std::memory_order_acquire)) return;
        std::unique_lock lock(mutex);
        changed.wait(
            lock, [&] { return stop.load() || frames < holdAt.load(std::memory_order_acquire); });
    }
    void publish(int64_t frames) {
        decoded.store(frames, std::memory_order_release);
        { const std::lock_guard lock(mutex); }
        changed.notify_all();
        if (progress) progress(frames);
    }
    // Records a fault; the first one found is the one reported.
    void fault(const std::string& what) {
        const std::lock_guard lock(mutex);
        if (failure.empty()) failure = what;
    }
    void finishCheck() {
        {
            const std::lock_guard lock(mutex);
            checked.store(true, std::memory_order_release);
        }
        changed.notify_all();
    }
    void finish(const std::string& what) {
        {
            const std::lock_guard lock(mutex);
            if (failure.empty()) failure = what;
            length.store(decoded.load(std::memory_order_relaxed), std::memory_order_release);
            checked.store(true, std::memory_order_release);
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
    std::string afterAudio(int64_t frames) const {
        char at[64];
        std::snprintf(at, sizeof at, " (after %.3f s of audio)",
                      static_cast<double>(frames) / rate);
        return at;
    }
    // The format after `frames` frames changed: the channels may, the rate may not.
    void checkFormat(int64_t frames, int* newChannels) const {
        long newRate = 0;
        int encoding = 0;
        mpg123_getformat(decoder.get(), &newRate, newChannels, &encoding);
        if (newRate != rate)
            notDecodable(file, "the sample rate changes from " + std::to_string(rate) + " to " +
                                   std::to_string(newRate) + " Hz" + afterAudio(frames));
    }
    // Damage after good audio fails too: a show that quietly ends early is worse.
    [[noreturn]] void damaged(int64_t frames) const {
        notDecodable(file, mpg123_strerror(decoder.get()) + (frames > 0 ? afterAudio(frames) : ""));
    }
};

void MusicStream::State::run() {
    try {
        checkFrames();
    } catch (const MusicError& e) {
        fault(e.what());
    }
    // Decoding goes on up to a fault the check found, as it would have without it: the music
    // is then as long as its good part. Its length is part of the check.
    try {
        if (mpg123_seek(decoder.get(), 0, SEEK_SET) < 0)
            notDecodable(file, mpg123_strerror(decoder.get()));
        const Storage storage = sizeStorage();
        finishCheck();
        decodeAll(storage);
    } catch (const MusicError& e) {
        finish(e.what());
    } catch (const std::bad_alloc&) {
        finish(describe(file) + " does not fit in memory");
    }
}

void MusicStream::State::checkFrames() {
    mpg123_handle* h = decoder.get();
    int64_t frames = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) throw MusicError(describe(file) + ": stopped");
        const int status = mpg123_framebyframe_next(h);
        if (status == MPG123_DONE) return;
        if (status == MPG123_NEW_FORMAT) {
            int newChannels = 0;
            checkFormat(frames, &newChannels);
        } else if (status != MPG123_OK) {
            damaged(frames);
        }
        mpg123_frameinfo info{};
        if (mpg123_info(h, &info) == MPG123_OK && info.bitrate == 0)
            throw MusicError(freeFormatText(file));
        frames += mpg123_spf(h);
    }
}

MusicStream::State::Storage MusicStream::State::sizeStorage() {
    mpg123_handle* h = decoder.get();
    // A full parse of the frame headers (no decoding): the exact length, so the storage is
    // sized once and never grows.
    if (mpg123_scan(h) != MPG123_OK) notDecodable(file, mpg123_strerror(h));
    const int64_t counted = mpg123_length(h);
    if (counted < 0) notDecodable(file, mpg123_strerror(h));
    if (static_cast<double>(counted) > kMaxSeconds * rate)
        throw MusicError(describe(file) + " is longer than " +
                         std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes");
    const MusicSpan span = keptSpan();
    const auto kept = static_cast<int64_t>(std::ceil(span.seconds * rate)) + span.framesAfter;
    // A second of slack: should decoding yield more than the headers promised, it is caught
    // below instead of overrunning. Music cut short is decoded only as far as it is kept.
    const Storage storage{counted > kept ? kept : counted + rate, counted > kept};
    buffer = SampleBuffer(static_cast<size_t>(storage.capacity) * 2);
    data = buffer.data();
    {
        const std::lock_guard lock(mutex);
        length.store(std::min(counted, kept), std::memory_order_release);
    }
    changed.notify_all();
    return storage;
}

int64_t MusicStream::State::decodeChunk(int64_t frames, int64_t room, std::vector<float>& mono,
                                        bool* done) {
    mpg123_handle* h = decoder.get();
    // Stereo lands in place; mono goes through a chunk of its own.
    float* out = buffer.data() + frames * 2;
    float* into = out;
    size_t wanted = static_cast<size_t>(room) * 2 * sizeof(float);
    if (channels == 1) {
        mono.resize(static_cast<size_t>(room));
        into = mono.data();
        wanted = static_cast<size_t>(room) * sizeof(float);
    }
    size_t bytes = 0;
    const int status = mpg123_read(h, into, wanted, &bytes);
    if (status == MPG123_NEW_FORMAT)
        checkFormat(frames, &channels);
    else if (status != MPG123_OK && status != MPG123_DONE)
        damaged(frames);
    *done = status == MPG123_DONE;
    if (into != mono.data()) return static_cast<int64_t>(bytes / (2 * sizeof(float)));
    const size_t values = bytes / sizeof(float);
    for (size_t i = 0; i < values; ++i) {
        out[i * 2] = mono[i];
        out[i * 2 + 1] = mono[i];
    }
    return static_cast<int64_t>(values);
}

void MusicStream::State::decodeAll(const Storage& storage) {
    std::vector<float> mono;  // a chunk of mono samples, spread to both channels
    int64_t frames = 0;
    for (bool done = false; !done;) {
        waitWhileHeld(frames);
        if (stop.load(std::memory_order_relaxed)) throw MusicError(describe(file) + ": stopped");
        const int64_t room = std::min(kChunkFrames, storage.capacity - frames);
        if (room == 0 && storage.cut) break;  // the rest is never played
        if (room == 0)
            notDecodable(file, "it holds more audio than its " +
                                   std::to_string(storage.capacity - rate) + " frames announce");
        const int64_t added = decodeChunk(frames, room, mono, &done);
        frames += added;
        if (added > 0) publish(frames);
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

void MusicStream::keepOnly(MusicSpan keep) {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->keep) state_->keep = keep;
    }
    state_->changed.notify_all();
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
                                            ProgressHook progress, double firstSeconds,
                                            std::optional<MusicSpan> keep) {
    MusicStream music(open(file, std::move(progress)));
    State* s = music.state_.get();
    s->keep = keep;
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
    s->checked.store(true);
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

void MusicStream::checkWhole() const {
    const State& s = *state_;
    if (!s.waitFor(kReadTimeout, [&] { return s.checked.load(std::memory_order_acquire); }))
        throw MusicError(describe(s.file) + " is still being checked after " +
                         std::to_string(kReadTimeout.count() / 1000) + " s");
    const std::string fault = failure();
    if (!fault.empty()) throw MusicError(fault);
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
    if (const std::string other = otherAudioFormat(fd.get()); !other.empty())
        notDecodable(file, "it is " + other + ", not MPEG audio");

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
    mpg123_frameinfo first{};
    if (mpg123_info(h, &first) == MPG123_OK && first.bitrate == 0)
        throw MusicError(freeFormatText(file));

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
