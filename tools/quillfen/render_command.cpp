// quillfen render: the show drawn headless at fixed time steps, into a video with its
// soundtrack, a numbered PNG sequence, or one PNG.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <regex>

#include "commands.h"
#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "frame_pipeline.h"
#include "gl_errors.h"
#include "option_checks.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "playback/music_stream.h"
#include "png_codec.h"
#include "render/read_back.h"
#include "scene/drawing_families.h"
#include "stream_source.h"
#include "video_encoder.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

// Where the frames go: one PNG, a numbered sequence (a printf-style %d or %0Nd, the only
// conversion allowed in the name), or a video.
struct Destination {
    enum class Kind { Png, PngSequence, Video } kind;
    std::string prefix, suffix;  // around the frame number of a sequence
    int digits = 0;              // zero-padded width, 0 for none

    fs::path sequenceName(int64_t frame) const {
        std::string number = std::to_string(frame);
        if (static_cast<int>(number.size()) < digits)
            number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
        return prefix + number + suffix;
    }
};

// Containers that take H.264 and AAC, by extension.
bool isVideoName(const std::string& ext) {
    for (const char* known : {".mp4", ".MP4", ".mkv", ".MKV", ".mov", ".MOV"})
        if (ext == known) return true;
    return false;
}

Destination classify(const std::string& out, bool singleFrame) {
    Destination d{Destination::Kind::Video, {}, {}, 0};
    const std::string ext = fs::path(out).extension().string();
    const bool png = ext == ".png" || ext == ".PNG";
    static const std::regex pattern(R"(^([^%]*)%(0([1-9]))?d([^%]*)$)");
    std::smatch m;
    if (out.find('%') != std::string::npos) {
        if (!std::regex_match(out, m, pattern) || !png)
            throw CommandError("--out " + out +
                               ": a numbered sequence needs one %d or %0Nd (N 1-9) and a .png "
                               "name, e.g. frames/%05d.png");
        if (singleFrame)
            throw CommandError("--out " + out + ": --frame writes one PNG, not a sequence");
        d.kind = Destination::Kind::PngSequence;
        d.prefix = m[1];
        d.digits = m[3].matched ? std::stoi(m[3]) : 0;
        d.suffix = m[4];
        return d;
    }
    if (png) {
        d.kind = Destination::Kind::Png;
        return d;
    }
    if (singleFrame) throw CommandError("--out " + out + ": --frame writes a .png file");
    if (!isVideoName(ext))
        throw CommandError("--out " + out +
                           ": give a video (.mp4, .mkv or .mov), a numbered PNG sequence "
                           "(frames/%05d.png) or, with --frame, a .png");
    return d;
}

// The frame as read back, rows bottom to top, written as a PNG.
void writePng(const fs::path& path, int32_t width, int32_t height,
              std::span<const uint8_t> bottomUp) {
    files::RgbaImage image{width, height, {bottomUp.begin(), bottomUp.end()}};
    flipRows(image.pixels, width, height);
    files::writePngFile(path, image);
}

// Frame count, speed and time left on one terminal line (or a line per tenth in a log).
class Progress {
public:
    Progress(int64_t total, bool quiet)
        : total_(total),
          quiet_(quiet),
          tty_(isatty(STDERR_FILENO) != 0),
          start_(std::chrono::steady_clock::now()) {}

    void frameDone(int64_t done) {
        if (quiet_) return;
        const double elapsed = secondsSince(start_);
        if (tty_) {
            if (done != total_ && secondsSince(lastShown_) < 0.2) return;
        } else if (done != total_ && done * 10 / total_ == (done - 1) * 10 / total_) {
            return;
        }
        lastShown_ = std::chrono::steady_clock::now();
        const double fps = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
        const double left = fps > 0 ? static_cast<double>(total_ - done) / fps : 0.0;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(kWidth * done / total_);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "%s[%s] %lld/%lld frames  %.1f fps  %d:%02d left%s", tty_ ? "\r" : "",
                     bar.c_str(), static_cast<long long>(done), static_cast<long long>(total_), fps,
                     static_cast<int>(left) / 60, static_cast<int>(left) % 60,
                     tty_ && done != total_ ? "" : "\n");
        std::fflush(stderr);
    }

private:
    static double secondsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    int64_t total_;
    bool quiet_, tty_;
    std::chrono::steady_clock::time_point start_, lastShown_{};
};

}  // namespace

// Frames in flight: reads waiting to be mapped, and frames queued for the encoder.
constexpr int kReadsInFlight = 2;
constexpr size_t kFramesQueued = 3;

int runRender(const RenderOptions& options) {
    // Everything the command line says is checked before any file is read (the times already
    // while it was parsed).
    const bool singleFrame = options.frame.has_value();
    const Destination destination = classify(options.out, singleFrame);
    if (options.fps < 1 || options.fps > 1000)
        throw CommandError("--fps " + std::to_string(options.fps) + ": give 1 to 1000");
    const double from = singleFrame ? *options.frame : options.from;
    if (!singleFrame && options.to && !(*options.to > from))
        throw CommandError("--to " + std::to_string(*options.to) + ": must be after --from " +
                           std::to_string(from));
    DisplaySettings settings = options.display.settings();
    settings.fullScreen = false;
    std::vector<fs::path> inputs = {options.music};
    if (!options.stream.empty()) inputs.emplace_back(options.stream);
    if (destination.kind != Destination::Kind::PngSequence)
        refuseOutputOverInput(options.out, inputs, "--out");
    const fs::path folder = fs::path(options.out).parent_path();
    if (!folder.empty() && !fs::is_directory(folder))
        throw CommandError("--out " + options.out + ": the folder " + folder.string() +
                           " does not exist");

    // The music decodes on a thread of its own while the stream is read, the surface made and
    // the show precalculated. A file that cannot be opened fails at once, so its error comes
    // before the long load.
    std::future<MusicStream> decoding =
        std::async(std::launch::async, [&] { return MusicStream::decode(options.music); });
    std::optional<MusicStream> music;
    auto takeMusic = [&](bool wait) {
        if (music ||
            (!wait && decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
            return;
        try {
            music.emplace(decoding.get());
        } catch (const MusicError& e) {
            throw CommandError(e.what());
        }
    };

    const StreamSource source = openStream(options.stream);
    inputs.insert(inputs.end(), source.files.begin(), source.files.end());
    if (destination.kind == Destination::Kind::PngSequence) {
        // Every name the sequence may use, up to the end of the show.
        const double last = options.to ? *options.to : kDemoEndSeconds;
        const auto most = static_cast<int64_t>(std::floor((last - from) * options.fps + 1e-9));
        for (int64_t i = 0; i < most; ++i)
            refuseOutputOverInput(destination.sequenceName(i), inputs, "--out");
    } else {
        refuseOutputOverInput(options.out, inputs, "--out");
    }

    // The driver's limits are checked as the surface is made, before the long load.
    DemoContext::instance().setScreenSize(settings.width, settings.height);
    std::unique_ptr<MainWindow> window;
    try {
        window =
            createHeadlessWindow(settings.width, settings.height, options.display.screenSamples());
    } catch (const GlStartupError& e) {
        throw CommandError("--size " + std::to_string(settings.width) + "x" +
                           std::to_string(settings.height) + ": " + e.what());
    }
    GLint vertexUnits = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    settings.vertexTextures = vertexUnits > 0;
    takeMusic(false);

    registerDrawingFamilies();
    std::unique_ptr<Graph> graph;
    try {
        GraphLoader loader(source.bytes, settings);
        loader.load();
        graph = loader.release();
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
    throwOnGlErrors("the show's precalculation");
    takeMusic(true);

    // The show ends with the music when the music is shorter.
    const double showEnd =
        std::min(static_cast<double>(kDemoEndMs) / 1000.0, music->lengthSeconds());
    const double to = singleFrame ? from : (options.to ? *options.to : showEnd);
    for (const auto& [option, t] :
         {std::pair{singleFrame ? "--frame" : "--from", from}, std::pair{"--to", to}}) {
        if (t > showEnd + 1e-9) {
            char message[160];
            std::snprintf(message, sizeof message, "%s %g: the show ends at %.3f s, where %s ends",
                          option, t, showEnd, options.music.c_str());
            throw CommandError(message);
        }
    }
    const int64_t frameCount =
        singleFrame ? 1 : static_cast<int64_t>(std::floor((to - from) * options.fps + 1e-9));
    if (frameCount < 1) throw CommandError("nothing to render between --from and --to");
    AudioFeed feed(*music, graph->audioTarget);

    std::optional<VideoEncoder> encoder;
    if (destination.kind == Destination::Kind::Video) {
        VideoSettings video;
        video.output = options.out;
        video.width = settings.width;
        video.height = settings.height;
        video.fps = options.fps;
        video.music = options.music;
        video.musicStart = from;
        video.duration = static_cast<double>(frameCount) / options.fps;
        encoder.emplace(video);
    }

    // Drawing, reading back and encoding overlap: frame i is drawn while frame i - 1 is still
    // being copied into its buffer object and earlier frames are being encoded.
    prepareFrameState();
    AsyncReadBack readBack(settings.width, settings.height, kReadsInFlight);
    FramePipeline pipeline(
        readBack.frameBytes(), kFramesQueued, [&](int64_t index, std::span<const uint8_t> frame) {
            switch (destination.kind) {
                case Destination::Kind::Video:
                    encoder->writeFrame(frame);
                    break;
                case Destination::Kind::Png:
                    writePng(options.out, settings.width, settings.height, frame);
                    break;
                case Destination::Kind::PngSequence:
                    writePng(destination.sequenceName(index), settings.width, settings.height,
                             frame);
                    break;
            }
        });
    int64_t handedOver = 0;
    auto handOver = [&] {
        std::vector<uint8_t> frame = pipeline.take();
        readBack.collect(frame);
        pipeline.push(handedOver++, std::move(frame));
    };
    Progress progress(frameCount, options.quiet || singleFrame);
    for (int64_t i = 0; i < frameCount; ++i) {
        // Frame i shows the music position from + i / fps, truncated to whole milliseconds as
        // the player does; the tiny nudge keeps exact multiples from landing a millisecond
        // early through rounding.
        const double position = from + static_cast<double>(i) / options.fps + 1e-9;
        const int64_t ms = truncateToMs(position);
        try {
            drawShowFrameAt(*graph, &feed, position);
        } catch (const MusicError& e) {
            throw CommandError(e.what());
        }
        window->present();  // resolves the samples: the read-back sees what a window shows
        char when[80];
        std::snprintf(when, sizeof when, "the frame at %.3f s", static_cast<double>(ms) / 1000.0);
        throwOnGlErrors(when);
        readBack.request();
        std::snprintf(when, sizeof when, "the read-back of the frame at %.3f s",
                      static_cast<double>(ms) / 1000.0);
        throwOnGlErrors(when, /*everyErrorCounts=*/true);
        if (readBack.full()) handOver();  // the frame before this one
        progress.frameDone(i + 1);
    }
    while (readBack.pending() > 0) handOver();
    pipeline.drain();
    if (encoder) encoder->finish();
    if (!options.quiet)
        std::fprintf(stderr, "%s: %lld frame%s, %dx%d\n", options.out.c_str(),
                     static_cast<long long>(frameCount), frameCount == 1 ? "" : "s", settings.width,
                     settings.height);
    return 0;
}

}  // namespace qf::cli
