#pragma once

// Encodes rendered frames into a video with ffmpeg: raw RGBA frames go down a pipe, the
// soundtrack is muxed in from the music file. The video is written under a temporary name
// beside the target and renamed when ffmpeg has finished, so a failed or interrupted render
// never leaves a half-written file under the user's name.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qf::cli {

struct VideoSettings {
    std::filesystem::path output;  // its extension picks the container (.mp4, .mkv, ...)
    int32_t width = 0, height = 0;
    int32_t fps = 60;
    std::filesystem::path music;  // muxed from musicStart for duration seconds; empty: none
    double musicStart = 0.0;
    double duration = 0.0;
};

class VideoEncoder {
public:
    // Starts ffmpeg. Throws CommandError when it cannot be started.
    explicit VideoEncoder(const VideoSettings& settings);
    // Kills ffmpeg and removes the temporary file unless finish() succeeded.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame, RGBA rows bottom to top as GL reads them.
    void writeFrame(std::span<const uint8_t> rgbaBottomUp);
    // Closes the pipe, waits for ffmpeg and moves the video into place. Throws CommandError
    // with ffmpeg's own message when it failed.
    void finish();

private:
    void abandon();

    VideoSettings settings_;
    std::filesystem::path partial_;
    std::filesystem::path errorLog_;
    int pid_ = -1;
    int pipe_ = -1;
    bool finished_ = false;
};

}  // namespace qf::cli
