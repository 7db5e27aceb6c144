#include "video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "atomic_file.h"
#include "interrupts.h"
#include "stream_source.h"

extern char** environ;

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

std::string decimal(double value) {
    std::ostringstream out;
    out.precision(6);
    out << std::fixed << value;
    return out.str();
}

// ffmpeg says little at the error level; a flood is cut here.
constexpr size_t kMaxMessageBytes = 16384;

// ffmpeg's command line: raw frames on standard input, the music muxed in, the video into
// `partial`. Arguments go to ffmpeg as they are, never through a shell; paths as "file:" ones, so
// that a colon in a name does not read as one of ffmpeg's protocols. -xerror: an error (such as
// a full disk) ends ffmpeg with a failure rather than a damaged file and exit code 0.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings, const fs::path& partial) {
    std::vector<std::string> args = {
        "ffmpeg",
        "-hide_banner",
        "-loglevel",
        "error",
        "-xerror",
        "-y",
        "-f",
        "rawvideo",
        "-pixel_format",
        "yuv420p",
        "-video_size",
        std::to_string(settings.width) + "x" + std::to_string(settings.height),
        "-framerate",
        std::to_string(settings.fps),
        "-i",
        "pipe:0"};
    const bool withMusic = !settings.music.empty();
    // An MP3 decoder that starts after a seek gives silence for its first frames: the music is
    // opened a second early and that second dropped, so a video from a later moment (a piece of
    // a split render) starts with its sound.
    const double preRoll = std::min(settings.musicStart, 1.0);
    if (withMusic) {
        args.insert(args.end(), {"-ss", decimal(settings.musicStart - preRoll), "-t",
                                 decimal(settings.duration + preRoll), "-i",
                                 "file:" + settings.music.string()});
    }
    // The frames come converted (yuv_frames.h), so ffmpeg only encodes them; the colours are
    // tagged as they were converted.
    args.insert(args.end(),
                {"-map", "0:v", "-c:v", "libx264", "-preset", settings.preset, "-crf", "18",
                 "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
                 "-color_trc", "bt709", "-color_range", "tv"});
    if (withMusic)
        args.insert(args.end(), {"-map", "1:a", "-af",
                                 "atrim=start=" + decimal(preRoll) + ",asetpts=PTS-STARTPTS",
                                 "-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-movflags", "+faststart", "file:" + partial.string()});
    return args;
}

// The two ends of a pipe, closed unless taken.
struct Pipe {
    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw CommandError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int take(int end) { return std::exchange(ends[end], -1); }
    int ends[2] = {-1, -1};  // read, write
};

// Runs args with its standard input from `input` and its standard error into `messages`, in a
// process group of its own: Ctrl-C reaches this process only, which then stops ffmpeg itself.
pid_t spawnEncoder(std::vector<std::string>& args, int input, int messages) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    resetSignalsForChild(attributes);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    try {
        pid = spawnWatched([&] {
            pid_t child = -1;
            const int error =
                posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
            if (error != 0)
                throw CommandError(std::string("cannot run ffmpeg (is it installed?): ") +
                                   std::strerror(error));
            return child;
        });
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

}  // namespace

VideoEncoder::VideoEncoder(const VideoSettings& settings) : settings_(settings) {
    partial_ =
        std::make_unique<files::AtomicFile>(settings.output, settings.output.extension().string());
    std::vector<std::string> args = ffmpegArguments(settings, partial_->temporaryPath());
    Pipe frames, messages;
    pid_ = spawnEncoder(args, frames.ends[0], messages.ends[1]);
    frames_ = frames.take(1);
    // A frame is megabytes: a larger pipe takes it in fewer writes and wake-ups (a refusal only
    // costs speed).
    (void)::fcntl(frames_, F_SETPIPE_SZ, 1 << 20);
    messages_ = messages.take(0);
    reader_ = std::thread([this] { keepMessages(); });
    // A dead ffmpeg must surface as an error from write, not kill this process.
    std::signal(SIGPIPE, SIG_IGN);
}

void VideoEncoder::keepMessages() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(messages_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::lock_guard<std::mutex> hold(logLock_);
        if (log_.size() < kMaxMessageBytes)
            log_.append(buffer, std::min(static_cast<size_t>(n), kMaxMessageBytes - log_.size()));
    }
}

VideoEncoder::~VideoEncoder() {
    if (!finished_) abandon();
}

bool VideoEncoder::reap(std::string& messages) {
    if (frames_ >= 0) ::close(frames_);
    frames_ = -1;
    int status = 0;
    if (pid_ > 0) {
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        forgetChild(pid_);
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
    messages = log_;
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
        messages.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && messages.empty();
}

void VideoEncoder::abandon() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    std::string ignored;
    reap(ignored);
    partial_.reset();  // removes the temporary file
}

void VideoEncoder::writeFrame(std::span<const uint8_t> bottomUp) {
    converted_.resize(files::i420Bytes(settings_.width, settings_.height));
    files::bottomUpToI420(bottomUp, settings_.order, settings_.width, settings_.height, converted_);
    const uint8_t* p = converted_.data();
    size_t left = converted_.size();
    while (left > 0) {
        const ssize_t n = ::write(frames_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string reason;
            reap(reason);
            abandon();
            finished_ = true;
            throw CommandError("ffmpeg stopped taking frames" +
                               (reason.empty() ? std::string() : ":\n" + reason));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void VideoEncoder::finish() {
    std::string reason;
    const bool clean = reap(reason);
    struct stat written {};
    if (clean && (::fstat(partial_->fd(), &written) != 0 || written.st_size == 0))
        reason = "ffmpeg wrote nothing";
    if (!clean || !reason.empty()) {
        abandon();
        finished_ = true;
        throw CommandError("ffmpeg could not encode " + settings_.output.string() +
                           (reason.empty() ? std::string() : ":\n" + reason));
    }
    try {
        partial_->commit();
    } catch (const std::runtime_error& e) {
        abandon();
        finished_ = true;
        throw CommandError(std::string("cannot move the video into place: ") + e.what());
    }
    finished_ = true;
}

}  // namespace qf::cli
