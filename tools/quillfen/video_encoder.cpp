#include "video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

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

std::string randomTag() {
    std::random_device device;
    return std::to_string(device() % 1000000);
}

}  // namespace

VideoEncoder::VideoEncoder(const VideoSettings& settings) : settings_(settings) {
    const fs::path folder = settings.output.has_parent_path() ? settings.output.parent_path() : ".";
    if (!fs::is_directory(folder))
        throw CommandError(settings.output.string() + ": the folder " + folder.string() +
                           " does not exist");
    const std::string tag = randomTag();
    partial_ = folder / ("." + settings.output.stem().string() + ".partial-" + tag +
                         settings.output.extension().string());
    errorLog_ = fs::temp_directory_path() / ("quillfen-ffmpeg-" + tag + ".log");

    // Arguments go to ffmpeg as they are, never through a shell.
    std::vector<std::string> args = {
        "ffmpeg",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "rawvideo",
        "-pixel_format",
        "rgba",
        "-video_size",
        std::to_string(settings.width) + "x" + std::to_string(settings.height),
        "-framerate",
        std::to_string(settings.fps),
        "-i",
        "pipe:0"};
    const bool withMusic = !settings.music.empty();
    if (withMusic) {
        args.insert(args.end(), {"-ss", decimal(settings.musicStart), "-t",
                                 decimal(settings.duration), "-i", settings.music.string()});
    }
    // GL's rows run bottom to top.
    args.insert(args.end(), {"-map", "0:v", "-vf", "vflip", "-c:v", "libx264", "-preset",
                             "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"});
    if (withMusic) args.insert(args.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-movflags", "+faststart", partial_.string()});

    int fds[2];
    if (pipe(fds) != 0)
        throw CommandError(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        throw CommandError(std::string("cannot run ffmpeg (is it installed?): ") +
                           std::strerror(spawned));
    }
    pid_ = pid;
    pipe_ = fds[1];
    // A dead ffmpeg must surface as an error from write, not kill this process.
    std::signal(SIGPIPE, SIG_IGN);
}

VideoEncoder::~VideoEncoder() {
    if (!finished_) abandon();
}

void VideoEncoder::abandon() {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    std::error_code ignored;
    fs::remove(partial_, ignored);
    fs::remove(errorLog_, ignored);
}

void VideoEncoder::writeFrame(std::span<const uint8_t> rgba) {
    const uint8_t* p = rgba.data();
    size_t left = rgba.size();
    while (left > 0) {
        const ssize_t n = write(pipe_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::ifstream log(errorLog_);
            const std::string reason((std::istreambuf_iterator<char>(log)),
                                     std::istreambuf_iterator<char>());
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
    close(pipe_);
    pipe_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    std::ifstream log(errorLog_);
    const std::string reason((std::istreambuf_iterator<char>(log)),
                             std::istreambuf_iterator<char>());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        abandon();
        finished_ = true;
        throw CommandError("ffmpeg could not encode " + settings_.output.string() +
                           (reason.empty() ? std::string() : ":\n" + reason));
    }
    std::error_code error;
    fs::rename(partial_, settings_.output, error);
    if (error) {
        abandon();
        finished_ = true;
        throw CommandError("cannot move the video into place at " + settings_.output.string() +
                           ": " + error.message());
    }
    fs::remove(errorLog_, error);
    finished_ = true;
}

}  // namespace qf::cli
