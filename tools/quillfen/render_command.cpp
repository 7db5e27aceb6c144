// quillfen render: the show drawn headless at fixed time steps, into a video with its
// soundtrack, a numbered PNG sequence, or one PNG.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>

#include "commands.h"
#include "contact_sheet.h"
#include "display_options.h"
#include "frame_pipeline.h"
#include "gl_errors.h"
#include "history_reach.h"
#include "option_checks.h"
#include "option_groups.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "playback/music_stream.h"
#include "playback/show_session.h"
#include "png_codec.h"
#include "render/read_back.h"
#include "scene/drawing_families.h"
#include "stream_source.h"
#include "video_encoder.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

struct RenderOptions {
    std::string stream;  // empty: the embedded stream
    std::string out;     // video file, numbered PNG pattern, or PNG with --frame
    DisplayOptions display;
    RangeOptions range;
    std::optional<double> frame;  // one frame at this time
    std::string music;
    bool quiet = false;
    std::string sheet;  // COLSxROWS: a contact sheet of moments into one PNG
    std::string at;     // the sheet's moments, comma-separated; default: evenly spaced
};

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

// The frames from a start time at a rate. A start on the frame grid of a render from 0 takes
// that render's frames, so the pieces of a split render add up to the whole; the tolerance
// takes in times printed with a few decimals.
struct FrameGrid {
    FrameGrid(double from, double rate)
        : start(from),
          fps(rate),
          index(std::round(from * rate)),
          onGrid(std::abs(from * rate - index) < 1e-6) {}
    // Frame i's music position. The tiny nudge keeps exact multiples from landing a millisecond
    // early through rounding.
    double position(int64_t i) const {
        return (onGrid ? (index + static_cast<double>(i)) / fps
                       : start + static_cast<double>(i) / fps) +
               1e-9;
    }
    // The frames a render from 0 draws before the first one.
    int64_t framesBefore() const {
        return onGrid ? static_cast<int64_t>(index)
                      : static_cast<int64_t>(std::floor(start * fps + 1e-6));
    }
    double start, fps;
    double index;  // the nearest frame of the grid
    bool onGrid;
};

// One frame drawn at a music position, unseen.
void drawUnseen(const Graph& graph, AudioFeed& feed, MainWindow& window, double position) {
    try {
        drawShowFrameAt(graph, &feed, position);
    } catch (const MusicError& e) {
        throw CommandError(e.what());
    }
    window.present();  // resolves the samples: the read-back sees what a window shows
    throwOnGlErrors("a frame of the show");
}

// The frames before the first written one, back to replay.frames: only the states for the
// older ones, drawn in full for the last replay.drawn. Frames from alreadyRunFrom back were run
// before (a sheet's earlier moment).
void runUnseen(const Graph& graph, AudioFeed& feed, MainWindow& window, const Replay& replay,
               const std::function<double(int64_t)>& positionOf,
               int64_t alreadyRunFrom = INT64_MAX) {
    std::optional<StateOnlyFrames> stateOnly;
    for (int64_t k = replay.frames; k >= 1; --k) {
        if (k >= alreadyRunFrom) continue;
        if (k > replay.drawn) {
            if (!stateOnly) stateOnly.emplace(graph);
            try {
                stateOnly->advance(feed, positionOf(-k));
            } catch (const MusicError& e) {
                throw CommandError(e.what());
            }
        } else {
            drawUnseen(graph, feed, window, positionOf(-k));
        }
    }
}

// The moments of a sheet in time order, each the frame a render at the same rate shows there.
// Frames already drawn for one moment carry on to the next when its histories reach back to
// them, so a sheet of a show with long histories draws the show once, not once per moment.
int renderSheet(const Graph& graph, AudioFeed& feed, MainWindow& window,
                const DisplaySettings& settings, const RenderOptions& options,
                std::pair<int32_t, int32_t> layout, std::vector<double> moments, double from,
                double to, double showEnd) {
    const double fps = options.range.fps;
    const int32_t cells = layout.first * layout.second;
    if (moments.empty()) {
        // Evenly spaced: the middles of equal stretches, on the frame grid.
        for (int32_t i = 0; i < cells; ++i)
            moments.push_back(std::round((from + (i + 0.5) * (to - from) / cells) * fps) / fps);
    }
    for (double t : moments)
        if (t > showEnd + 1e-9) {
            char message[160];
            std::snprintf(message, sizeof message, "--at %g: the show ends at %.3f s", t, showEnd);
            throw CommandError(message);
        }
    std::vector<int32_t> order(moments.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return moments[a] < moments[b]; });

    prepareFrameState();
    AsyncReadBack readBack(settings.width, settings.height, 1);
    std::vector<uint8_t> frame(readBack.frameBytes());
    ContactSheet picture(layout.first, layout.second, settings.width, settings.height);
    int64_t lastIndex = -1;  // grid index of the frame drawn last, -1 when none or off the grid
    for (int32_t cell : order) {
        const double t = moments[static_cast<size_t>(cell)];
        const FrameGrid grid(t, fps);
        const bool onGrid = grid.onGrid;
        auto positionOf = [&grid](int64_t i) { return grid.position(i); };
        const auto first = static_cast<int64_t>(grid.index);
        const Replay replay =
            framesToReplay(graph, options.range.fps, grid.framesBefore(), 1, positionOf);
        if (!(onGrid && lastIndex == first)) {
            // Frames up to the last one drawn carry on; the ones before it are not run again.
            const bool carryOn = onGrid && lastIndex >= 0 && lastIndex < first &&
                                 lastIndex >= first - replay.frames - 1;
            runUnseen(graph, feed, window, replay, positionOf,
                      carryOn ? first - lastIndex : INT64_MAX);
            drawUnseen(graph, feed, window, positionOf(0));
            readBack.request();
            readBack.collect(frame);
            throwOnGlErrors("the read-back of a frame", /*everyErrorCounts=*/true);
        }
        lastIndex = onGrid ? first : -1;
        picture.place(cell, frame, t);
    }
    picture.write(options.out);
    if (!options.quiet)
        std::fprintf(stderr, "%s: %zu moment%s, %dx%d\n", options.out.c_str(), moments.size(),
                     moments.size() == 1 ? "" : "s", picture.width(), picture.height());
    return 0;
}

// Frames in flight: reads waiting to be mapped, and frames queued for the encoder.
constexpr int kReadsInFlight = 2;
constexpr size_t kFramesQueued = 3;

int runRender(const RenderOptions& options) {
    // Everything the command line says is checked before any file is read (the times already
    // while it was parsed).
    const bool singleFrame = options.frame.has_value();
    const bool sheet = !options.sheet.empty();
    const Destination destination = classify(options.out, singleFrame || sheet);
    std::pair<int32_t, int32_t> layout{0, 0};
    std::vector<double> moments;
    if (sheet) {
        layout = parseSheetLayout(options.sheet);
        if (destination.kind != Destination::Kind::Png)
            throw CommandError("--out " + options.out + ": --sheet writes a .png file");
        if (!options.at.empty()) moments = parseTimes(options.at);
        if (static_cast<int64_t>(moments.size()) > int64_t{layout.first} * layout.second)
            throw CommandError("--at " + options.at + ": more moments than the sheet's " +
                               options.sheet + " cells");
    }
    const double from = singleFrame ? *options.frame : options.range.from;
    if (!singleFrame && options.range.to && !(*options.range.to > from))
        throw CommandError("--to " + std::to_string(*options.range.to) + ": must be after --from " +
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

    const StreamSource source = openStream(options.stream);
    inputs.insert(inputs.end(), source.files.begin(), source.files.end());
    if (destination.kind == Destination::Kind::PngSequence) {
        // Every name the sequence may use, up to the end of the show.
        const double last = options.range.to ? *options.range.to : kDemoEndSeconds;
        const auto most =
            static_cast<int64_t>(std::floor((last - from) * options.range.fps + 1e-9));
        for (int64_t i = 0; i < most; ++i)
            refuseOutputOverInput(destination.sequenceName(i), inputs, "--out");
    } else {
        refuseOutputOverInput(options.out, inputs, "--out");
    }

    // The music decodes in the background while the surface is made and the show
    // precalculated; a file that cannot be opened fails at once, before the long load, and the
    // driver's limits are checked as the surface is made.
    SessionOptions sessionOptions;
    sessionOptions.stream = source.bytes;
    sessionOptions.streamLabel = source.label;
    sessionOptions.settings = settings;
    sessionOptions.music = options.music;
    sessionOptions.screenSamples = options.display.screenSamples();
    ShowSession session(std::move(sessionOptions));
    try {
        try {
            session.open();
        } catch (const SessionError& e) {
            if (e.step() != SessionError::Step::Context) throw;
            throw CommandError("--size " + std::to_string(settings.width) + "x" +
                               std::to_string(settings.height) + ": " + e.what());
        }
        throwOnGlErrors("the show's precalculation");
        // A file damaged midway is refused before anything is written, as a whole decode
        // would refuse it.
        session.music()->samples();
    } catch (const SessionError& e) {
        throw CommandError(e.what());
    } catch (const MusicError& e) {
        throw CommandError(e.what());
    }
    settings = session.settings();
    Graph* graph = &session.graph();
    MainWindow* window = &session.window();

    // The show ends with the music when the music is shorter.
    const double showEnd = session.endSeconds();
    const double to = singleFrame ? from : (options.range.to ? *options.range.to : showEnd);
    for (const auto& [option, t] :
         {std::pair{singleFrame ? "--frame" : "--from", from}, std::pair{"--to", to}}) {
        if (t > showEnd + 1e-9) {
            char message[160];
            std::snprintf(message, sizeof message, "%s %g: the show ends at %.3f s, where %s ends",
                          option, t, showEnd, options.music.c_str());
            throw CommandError(message);
        }
    }
    const FrameGrid grid(from, options.range.fps);
    auto positionOf = [&grid](int64_t i) { return grid.position(i); };
    const int64_t frameCount =
        singleFrame ? 1 : static_cast<int64_t>(std::floor((to - from) * grid.fps + 1e-6));
    if (frameCount < 1) throw CommandError("nothing to render between --from and --to");
    AudioFeed& feed = *session.feed();
    if (sheet)
        return renderSheet(*graph, feed, *window, settings, options, layout, std::move(moments),
                           from, to, showEnd);

    std::optional<VideoEncoder> encoder;
    if (destination.kind == Destination::Kind::Video) {
        VideoSettings video;
        video.output = options.out;
        video.width = settings.width;
        video.height = settings.height;
        video.fps = options.range.fps;
        video.music = options.music;
        video.musicStart = from;
        video.duration = static_cast<double>(frameCount) / options.range.fps;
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
    // What keeps state from frame to frame is brought to where a render from 0 has it: the
    // frames before the first are drawn, unseen, as far back as those states reach.
    const Replay replay =
        framesToReplay(*graph, options.range.fps, grid.framesBefore(), frameCount, positionOf);
    if (replay.frames > 0 && !options.quiet)
        std::fprintf(stderr,
                     "running %lld frame%s before %.3f s first, drawing the last %lld (%s)\n",
                     static_cast<long long>(replay.frames), replay.frames == 1 ? "" : "s", from,
                     static_cast<long long>(replay.drawn), replay.why.c_str());
    runUnseen(*graph, feed, *window, replay, positionOf);

    Progress progress(frameCount, options.quiet || singleFrame);
    for (int64_t i = 0; i < frameCount; ++i) {
        // Frame i shows the music position from + i / fps, truncated to whole milliseconds as
        // the player does.
        const double position = positionOf(i);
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

RunCommand addRender(CLI::App& command) {
    auto options = std::make_shared<RenderOptions>();
    addStreamArgument(command, options->stream);
    command.add_option("-o,--out", options->out, "output file or PNG pattern")->required();
    addDisplayOptions(&command, options->display, false);
    addRangeOptions(command, options->range, "frames per second");
    command.add_option("--frame", options->frame, "render one frame at this time into a PNG")
        ->check(showTime())
        ->excludes("--from")
        ->excludes("--to");
    auto* sheet = command
                      .add_option("--sheet", options->sheet,
                                  "COLSxROWS: a contact sheet of moments (evenly spaced from "
                                  "--from to --to, or --at) into one PNG, captioned")
                      ->excludes("--frame");
    command.add_option("--at", options->at, "the sheet's moments, e.g. 5,12.5,30")->needs(sheet);
    addMusicOption(command, options->music);
    command.add_flag("-q,--quiet", options->quiet, "no progress output");
    return [options] { return runRender(*options); };
}

const CommandEntry registered{
    "render",
    "Render a show headless at fixed time steps into a video with its soundtrack (.mp4, .mkv), "
    "a PNG sequence (frames/%05d.png) or one PNG (--frame)",
    addRender};

}  // namespace

}  // namespace qf::cli
