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
#include <new>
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
#include "session_options.h"
#include "shell_completion.h"
#include "standard_streams.h"
#include "stream_source.h"
#include "usage.h"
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
    std::string sheet;      // COLSxROWS: a contact sheet of moments into one PNG
    std::string at;         // the sheet's moments, comma-separated; default: evenly spaced
    bool printEnd = false;  // the checks, then where the show ends, instead of the render
    std::string preset = kDefaultVideoPreset;  // a video's x264 preset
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

// onePicture names the option that asks for one PNG (--frame, --sheet), or is null.
Destination classify(const std::string& out, const char* onePicture) {
    Destination d{Destination::Kind::Video, {}, {}, 0};
    const std::string ext = fs::path(out).extension().string();
    const bool png = ext == ".png" || ext == ".PNG";
    if (onePicture) {
        // One PNG's name is a plain path, a % in it too.
        if (!png && !isStandardStream(out))
            throw UsageError("--out " + out + ": " + onePicture +
                             " writes a .png file (or - for standard output)");
        d.kind = Destination::Kind::Png;
        return d;
    }
    if (isStandardStream(out))
        throw UsageError(
            "--out -: standard output takes the one PNG of --frame or --sheet; a video or a "
            "sequence needs a file name");
    static const std::regex pattern(R"(^([^%]*)%(0([1-9]))?d([^%]*)$)");
    std::smatch m;
    if (out.find('%') != std::string::npos) {
        if (!std::regex_match(out, m, pattern) || !png)
            throw UsageError("--out " + out +
                             ": a numbered sequence needs one %d or %0Nd (N 1-9) and a .png "
                             "name, e.g. frames/%05d.png");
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
    if (!isVideoName(ext))
        throw UsageError("--out " + out +
                         ": give a video (.mp4, .mkv or .mov), a numbered PNG sequence "
                         "(frames/%05d.png) or, with --frame, a .png");
    return d;
}

// The frame as read back, rows bottom to top, written as a PNG.
void writePng(const fs::path& path, int32_t width, int32_t height,
              std::span<const uint8_t> bottomUp) {
    files::RgbaImage image{width, height, {bottomUp.begin(), bottomUp.end()}};
    flipRows(image.pixels, width, height);
    writePngOutput(path, image);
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

// A contact sheet's cells and the moments given for them (none: evenly spaced).
struct SheetPlan {
    std::pair<int32_t, int32_t> layout;
    std::vector<double> moments;
};

// What the command line asks for, checked before any file is read (the times already while it
// was parsed).
struct RenderPlan {
    Destination destination;
    std::optional<SheetPlan> sheet;
};

RenderPlan planRender(const RenderOptions& options) {
    const bool sheet = !options.sheet.empty();
    const char* onePicture = options.frame ? "--frame" : sheet ? "--sheet" : nullptr;
    RenderPlan plan{classify(options.out, onePicture), std::nullopt};
    if (sheet) {
        SheetPlan cells{parseSheetLayout(options.sheet), {}};
        if (!options.at.empty()) cells.moments = parseTimes(options.at);
        if (static_cast<int64_t>(cells.moments.size()) >
            int64_t{cells.layout.first} * cells.layout.second)
            throw UsageError("--at " + options.at + ": more moments than the sheet's " +
                             options.sheet + " cells");
        plan.sheet = std::move(cells);
    }
    if (!options.frame) options.range.check("render");
    const fs::path folder = fs::path(options.out).parent_path();
    if (!folder.empty() && !fs::is_directory(folder))
        throw CommandError("--out " + options.out + ": the folder " + folder.string() +
                           " does not exist");
    return plan;
}

// No frame of a sequence over an input: every name its frames take, known once the show's end
// is.
void refuseSequenceOverInputs(const Destination& destination, const std::vector<fs::path>& inputs,
                              const FrameRange& frames) {
    if (destination.kind != Destination::Kind::PngSequence) return;
    for (int64_t i = 0; i < frames.count(); ++i)
        refuseOutputOverInput(destination.sequenceName(i), inputs, "--out");
}

// The music decodes in the background while the surface is made and the show precalculated; a
// file that cannot be opened fails at once, before the long load, and the driver's limits are
// checked as the surface is made.
void openForRender(ShowSession& session) {
    openSession(session);
    throwOnGlErrors("the show's precalculation", &session.graph());
    // A file damaged midway is refused before anything is written, as a whole decode would
    // refuse it.
    session.music()->samples();
}

// The frames the options ask for, once the show's end is known: one with --frame, else the
// range.
FrameRange framesToRender(const RenderOptions& options, const ShowEnd& end) {
    if (!options.frame) return options.range.frames(end, "render");
    refusePastTheEnd("--frame", *options.frame, end);
    return FrameRange::at(*options.frame, options.range.fps);
}

// What keeps state from frame to frame is brought to where a render from 0 has it: the frames
// before the first are run, unseen, as far back as those states reach.
void replayBefore(ShowSession& session, const FrameRange& frames, bool quiet) {
    const Replay replay = framesToReplay(session.graph(), frames);
    if (replay.frames > 0 && !quiet)
        std::fprintf(stderr,
                     "running %lld frame%s before %.3f s first, drawing the last %lld (%s)\n",
                     static_cast<long long>(replay.frames), replay.frames == 1 ? "" : "s",
                     frames.from(), static_cast<long long>(replay.drawn), replay.why.c_str());
    runUnseen(session, frames, replay);
}

// Evenly spaced moments: the middles of equal stretches, on the frame grid.
std::vector<double> evenMoments(double from, double to, int32_t cells, int32_t fps) {
    std::vector<double> moments;
    for (int32_t i = 0; i < cells; ++i)
        moments.push_back(std::round((from + (i + 0.5) * (to - from) / cells) * fps) / fps);
    return moments;
}

// The moments of a sheet in time order, each the frame a render at the same rate shows there.
// Frames already drawn for one moment carry on to the next when its histories reach back to
// them, so a sheet of a show with long histories draws the show once, not once per moment.
void renderSheet(ShowSession& session, const RenderOptions& options, SheetPlan sheet,
                 const ShowEnd& end) {
    const int32_t fps = options.range.fps;
    std::vector<double>& moments = sheet.moments;
    if (moments.empty())
        moments = evenMoments(options.range.from, options.range.to.value_or(end.seconds),
                              sheet.layout.first * sheet.layout.second, fps);
    for (double t : moments) refusePastTheEnd("--at", t, end);
    std::vector<int32_t> order(moments.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return moments[a] < moments[b]; });

    const DisplaySettings& settings = session.settings();
    prepareFrameState();
    AsyncReadBack readBack(settings.width, settings.height, 1);
    std::vector<uint8_t> frame(readBack.frameBytes());
    ContactSheet picture(sheet.layout.first, sheet.layout.second, settings.width, settings.height);
    std::optional<int64_t> last;  // the frame drawn last, when on the grid
    for (int32_t cell : order) {
        const double t = moments[static_cast<size_t>(cell)];
        const FrameRange moment = FrameRange::at(t, fps);
        const std::optional<int64_t> index = moment.gridIndex();
        if (!index || last != index) {
            const Replay replay = framesToReplay(session.graph(), moment);
            // Frames up to the last one drawn carry on; the ones before it are not run again.
            const bool carryOn =
                index && last && *last < *index && *last >= *index - replay.frames - 1;
            runUnseen(session, moment, replay, carryOn ? *index - *last : INT64_MAX);
            drawFrame(session, moment.position(0), "a frame of the show");
            readBack.request();
            readBack.collect(frame);
            throwOnGlErrors("the read-back of a frame");
        }
        last = index;
        picture.place(cell, frame, t);
    }
    picture.write(options.out);
    if (!options.quiet)
        std::fprintf(stderr, "%s: %zu moment%s, %dx%d\n", outputName(options.out).c_str(),
                     moments.size(), moments.size() == 1 ? "" : "s", picture.width(),
                     picture.height());
}

// Frames in flight: reads waiting to be mapped, and frames queued for the encoder.
constexpr int kReadsInFlight = 2;
constexpr size_t kFramesQueued = 3;

std::optional<VideoEncoder> encoderFor(const RenderOptions& options, const Destination& destination,
                                       const DisplaySettings& settings, const FrameRange& frames) {
    if (destination.kind != Destination::Kind::Video) return std::nullopt;
    VideoSettings video;
    video.output = options.out;
    video.order = files::ChannelOrder::Bgra;
    video.width = settings.width;
    video.height = settings.height;
    video.fps = frames.fps();
    video.music = options.music;
    video.musicStart = frames.from();
    video.duration = static_cast<double>(frames.count()) / frames.fps();
    video.preset = options.preset;
    return std::optional<VideoEncoder>(std::in_place, video);
}

// The frames into a video or PNGs. Drawing, reading back and encoding overlap: frame i is drawn
// while frame i - 1 is still being copied into its buffer object and earlier frames are being
// encoded.
void renderFrames(ShowSession& session, const RenderOptions& options,
                  const Destination& destination, const FrameRange& frames) {
    const DisplaySettings& settings = session.settings();
    std::optional<VideoEncoder> encoder = encoderFor(options, destination, settings, frames);
    prepareFrameState();
    // A video's frames are read in the window's own order, which the encoder converts anyway.
    AsyncReadBack readBack(settings.width, settings.height, kReadsInFlight,
                           encoder ? GL_BGRA : GL_RGBA);
    FramePipeline pipeline(readBack.frameBytes(), kFramesQueued,
                           [&](int64_t index, std::span<const uint8_t> frame) {
                               if (encoder)
                                   encoder->writeFrame(frame);
                               else
                                   writePng(destination.kind == Destination::Kind::Png
                                                ? fs::path(options.out)
                                                : destination.sequenceName(index),
                                            settings.width, settings.height, frame);
                           });
    int64_t handedOver = 0;
    auto handOver = [&] {
        std::vector<uint8_t> frame = pipeline.take();
        readBack.collect(frame);
        pipeline.push(handedOver++, std::move(frame));
    };
    replayBefore(session, frames, options.quiet);

    Progress progress(frames.count(), options.quiet || destination.kind == Destination::Kind::Png);
    for (int64_t i = 0; i < frames.count(); ++i) {
        // Frame i shows its music position truncated to whole milliseconds, as the player does.
        char when[80];
        std::snprintf(when, sizeof when, "the frame at %.3f s",
                      static_cast<double>(truncateToMs(frames.position(i))) / 1000.0);
        drawFrame(session, frames.position(i), when);
        readBack.request();
        throwOnGlErrors(std::string("the read-back of ") + when);
        if (readBack.full()) handOver();  // the frame before this one
        progress.frameDone(i + 1);
    }
    while (readBack.pending() > 0) handOver();
    pipeline.drain();
    if (encoder) encoder->finish();
    if (!options.quiet)
        std::fprintf(stderr, "%s: %lld frame%s, %dx%d\n", outputName(options.out).c_str(),
                     static_cast<long long>(frames.count()), frames.count() == 1 ? "" : "s",
                     settings.width, settings.height);
}

// What --print-end answers once the render's checks passed: where the show ends, from the stream
// read without computing it and the music's length counted in its frame headers, which takes
// milliseconds; the times asked for are checked against it as a render checks them.
int printShowEnd(const RenderOptions& options, const StreamSource& source,
                 const Destination& destination, const std::vector<fs::path>& inputs) {
    ShowEnd end = lengthOf(source);
    end.music = options.music;
    try {
        const MusicStream music = MusicStream::decodeInBackground(options.music, {}, 0.0);
        end.seconds = endOfShow(end.length, &music);
    } catch (const MusicError& e) {
        throw CommandError(e.what());
    }
    refuseSequenceOverInputs(destination, inputs, framesToRender(options, end));
    std::printf("%.3f\n", end.seconds);
    return 0;
}

int runRender(const RenderOptions& options) {
    const RenderPlan plan = planRender(options);
    std::vector<fs::path> inputs = {options.music};
    if (!options.stream.empty()) inputs.emplace_back(options.stream);
    // Before a source is compiled; every file it reads is known after.
    if (plan.destination.kind != Destination::Kind::PngSequence)
        refuseOutputOverInput(options.out, inputs, "--out");
    const StreamSource source = openStream(options.stream);
    inputs.insert(inputs.end(), source.files.begin(), source.files.end());
    if (plan.destination.kind != Destination::Kind::PngSequence)
        refuseOutputOverInput(options.out, inputs, "--out");
    if (options.printEnd) return printShowEnd(options, source, plan.destination, inputs);
    // Times past the show's own length, before the long opening.
    if (options.frame || options.range.from > 0 || options.range.to)
        framesToRender(options, lengthOf(source));

    const SessionOptions opening = sessionOptions(source, options.display, fs::path(options.music));
    // A sheet holds the frame read back, its copy and the sheet, about a frame large.
    refuseFramesBeyondMemory(opening, plan.sheet ? 3 : kReadsInFlight + kFramesQueued);
    ShowSession session(opening);
    try {
        openForRender(session);
        // The show ends with the music when the music is shorter.
        const ShowEnd end = showEndOf(session, options.music);
        const FrameRange frames = framesToRender(options, end);
        refuseSequenceOverInputs(plan.destination, inputs, frames);
        if (plan.sheet)
            renderSheet(session, options, *plan.sheet, end);
        else
            renderFrames(session, options, plan.destination, frames);
    } catch (const std::bad_alloc&) {
        throwOutOfMemory(session.settings());
    }
    return 0;
}

RunCommand addRender(CLI::App& command) {
    auto options = std::make_shared<RenderOptions>();
    addStreamArgument(command, options->stream);
    offerFiles(command.add_option("-o,--out", options->out,
                                  "output file or PNG pattern (- for standard output, with "
                                  "--frame or --sheet)"),
               {".mp4", ".mkv", ".mov", ".png"})
        ->required();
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
    offerWords(command
                   .add_option("--preset", options->preset,
                               "a video's x264 preset, from ultrafast (the default: fastest, "
                               "largest file) to veryslow (smallest)")
                   ->check(CLI::IsMember(kVideoPresets)),
               kVideoPresets);
    command.add_flag("-q,--quiet", options->quiet, "no progress output");
    command.add_flag("--print-end", options->printEnd,
                     "check the command line, the output and the times as a render does, then "
                     "print where the show ends in seconds (its length, or the music's end when "
                     "that comes first) instead of rendering");
    return [options] { return runRender(*options); };
}

const CommandEntry registered{
    "render",
    "Render a show headless at fixed time steps into a video with its soundtrack (.mp4, .mkv), "
    "a PNG sequence (frames/%05d.png) or one PNG (--frame)",
    addRender};

}  // namespace

}  // namespace qf::cli
