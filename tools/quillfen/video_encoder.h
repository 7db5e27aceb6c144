#pragma once

// Encodes rendered frames into a video with ffmpeg: frames converted to Y'CbCr 4:2:0 go down a
// pipe, the soundtrack is muxed in from the music file. The video is written under a private
// temporary name beside the target (exclusive creation) and renamed over it only when ffmpeg has
// finished cleanly, keeping the replaced file's mode; a failed or interrupted render never leaves a
// half-written file under the user's name, nor anything else. ffmpeg's messages are kept in
// memory (no log file): an error among them fails the render even when ffmpeg exits with 0, as
// it does when the disk fills while it writes the trailer.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "yuv_frames.h"

namespace qf::files {
class AtomicFile;
}

namespace qf::cli {

// x264's speed against size: on two cores, encoding shares them with the drawing, and
// ultrafast takes a third of veryfast's time there. At CRF 18 the pictures are as close to the
// frames (PSNR about 56 dB on the embedded show) in files about three times as large; a slower
// preset makes a smaller file of the same closeness.
inline constexpr const char* kDefaultVideoPreset = "ultrafast";
inline const std::vector<std::string> kVideoPresets = {
    "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"};

struct VideoSettings {
    std::filesystem::path output;  // its extension picks the container (.mp4, .mkv, .mov)
    int32_t width = 0, height = 0;
    files::ChannelOrder order = files::ChannelOrder::Rgba;  // of the frames written
    int32_t fps = 60;
    std::filesystem::path music;  // muxed from musicStart for duration seconds; empty: none
    double musicStart = 0.0;
    double duration = 0.0;
    std::string preset = kDefaultVideoPreset;  // x264's, one of kVideoPresets
};

class VideoEncoder {
public:
    // Starts ffmpeg. Throws when the video's folder cannot take the file or ffmpeg cannot be
    // started.
    explicit VideoEncoder(const VideoSettings& settings);
    // Kills ffmpeg and removes the temporary file unless finish() succeeded.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame, rows bottom to top as GL reads them, in the settings' channel order. Throws
    // CommandError with ffmpeg's message when it stopped taking frames.
    void writeFrame(std::span<const uint8_t> bottomUp);
    // Closes the pipe, waits for ffmpeg and moves the video into place. Throws CommandError
    // with ffmpeg's own message when it failed or reported an error.
    void finish();

private:
    // Waits for ffmpeg to end; returns its messages, and whether it ended cleanly.
    bool reap(std::string& messages);
    void abandon();
    // ffmpeg's messages into log_, on reader_, until it closes its end.
    void keepMessages();

    VideoSettings settings_;
    std::unique_ptr<files::AtomicFile> partial_;
    pid_t pid_ = -1;
    int frames_ = -1;    // ffmpeg's stdin
    int messages_ = -1;  // ffmpeg's stderr, read by reader_
    std::thread reader_;
    std::mutex logLock_;
    std::string log_;
    std::vector<uint8_t> converted_;  // the frame being written, as ffmpeg takes it
    bool finished_ = false;
};

}  // namespace qf::cli
