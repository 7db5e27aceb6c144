// quillfen render: the show drawn headless at fixed time steps, into a video with its
// soundtrack, a numbered PNG sequence, or one PNG.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>

#include "atomic_file.h"
#include "commands.h"
#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "playback/music_stream.h"
#include "png_codec.h"
#include "render/drawing_families.h"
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
    return d;
}

void writePng(const fs::path& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& bottomUp) {
    authoring::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row,
                    &image.pixels[static_cast<size_t>(y) * row]);
    authoring::writeFileAtomically(path, authoring::encodePng(image));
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

int runRender(const RenderOptions& options) {
    const bool singleFrame = options.frame.has_value();
    const Destination destination = classify(options.out, singleFrame);
    if (options.fps < 1 || options.fps > 1000)
        throw CommandError("--fps " + std::to_string(options.fps) + ": give 1 to 1000");
    DisplaySettings settings = options.display.settings();
    settings.fullScreen = false;

    const StreamSource source = openStream(options.stream);
    MusicStream music = [&] {
        try {
            return MusicStream::decode(options.music);
        } catch (const MusicError& e) {
            throw CommandError(e.what());
        }
    }();
    const double showEnd =
        std::min(static_cast<double>(kDemoEndMs) / 1000.0, music.lengthSeconds());
    const double from = singleFrame ? *options.frame : options.from;
    const double to = singleFrame ? from : (options.to ? *options.to : showEnd);
    if (!(from >= 0.0) || !std::isfinite(from))
        throw CommandError("--from/--frame " + std::to_string(from) + ": give a time >= 0 seconds");
    if (!singleFrame && !(to > from))
        throw CommandError("--to " + std::to_string(to) + ": must be after --from " +
                           std::to_string(from));
    const int64_t frameCount =
        singleFrame ? 1 : static_cast<int64_t>(std::floor((to - from) * options.fps + 1e-9));
    if (frameCount < 1) throw CommandError("nothing to render between --from and --to");

    DemoContext::instance().setScreenSize(settings.width, settings.height);
    std::unique_ptr<MainWindow> window = createHeadlessWindow(settings.width, settings.height, options.display.screenSamples());
    GLint vertexUnits = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    settings.vertexTextures = vertexUnits > 0;

    registerDrawingFamilies();
    std::unique_ptr<Graph> graph;
    try {
        GraphLoader loader(source.bytes, settings);
        loader.load();
        graph = loader.release();
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
    AudioFeed feed(music, graph->audioTarget);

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
    } else {
        const fs::path folder = fs::path(options.out).parent_path();
        if (!folder.empty() && !fs::is_directory(folder))
            throw CommandError("--out " + options.out + ": the folder " + folder.string() +
                               " does not exist");
    }

    prepareFrameState();
    std::vector<uint8_t> pixels(static_cast<size_t>(settings.width) *
                                static_cast<size_t>(settings.height) * 4);
    Progress progress(frameCount, options.quiet || singleFrame);
    for (int64_t i = 0; i < frameCount; ++i) {
        // Frame i shows the music position from + i / fps, truncated to whole milliseconds as
        // the player does; the tiny nudge keeps exact multiples from landing a millisecond
        // early through rounding.
        const double position = from + static_cast<double>(i) / options.fps + 1e-9;
        const int64_t ms = truncateToMs(position);
        feed.deliverAt(position);
        drawShowFrame(*graph, demoTimeOfMs(ms));
        window->present();  // resolves the samples: the read-back sees what a window shows
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, settings.width, settings.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
        switch (destination.kind) {
            case Destination::Kind::Video:
                encoder->writeFrame(pixels);
                break;
            case Destination::Kind::Png:
                writePng(options.out, settings.width, settings.height, pixels);
                break;
            case Destination::Kind::PngSequence:
                writePng(destination.sequenceName(i), settings.width, settings.height, pixels);
                break;
        }
        progress.frameDone(i + 1);
    }
    if (encoder) encoder->finish();
    if (!options.quiet)
        std::fprintf(stderr, "%s: %lld frame%s, %dx%d\n", options.out.c_str(),
                     static_cast<long long>(frameCount), frameCount == 1 ? "" : "s", settings.width,
                     settings.height);
    return 0;
}

}  // namespace qf::cli
