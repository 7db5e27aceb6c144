// quillfen bench: how fast a show draws here. Renders headless at fixed time steps without
// encoding and reports frame-time percentiles, the slowest moments and what they show, the GL
// work per frame, the start-up time, and the cost of one full-screen textured pass on the same
// surface, so a show's cost also reads as a number of such passes.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "commands.h"
#include "display_options.h"
#include "huge_pages.h"
#include "option_groups.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_helpers.h"
#include "platform/gl_stats.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "playback/frame_stats.h"
#include "playback/music_stream.h"
#include "playback/show_session.h"
#include "render/render_operator.h"
#include "render/render_texture.h"
#include "render/shader_program.h"
#include "scene/drawing_families.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

using Clock = std::chrono::steady_clock;

struct BenchOptions {
    std::string stream;  // empty: the embedded stream
    DisplayOptions display;
    RangeOptions range;
    std::string music;
    bool noAudio = false;
    bool json = false;
    bool quiet = false;
    bool drawCosts = false;  // time every draw alone and list where the time goes
};

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Milliseconds since the process started, from the kernel's record of its start (10 ms steps):
// the start-up figure then includes loading the program and its libraries.
double msSinceLaunch() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks after boot) follows the parenthesised command name.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return 0.0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1.0e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / ticks;
}

// Median time of one full-screen textured quad (linear filtering, no blending) from a texture
// of the screen's size into another: what a copy or a one-tap effect costs on this surface.
double fullScreenPassMs(int32_t width, int32_t height) {
    RenderTexture source({width, height}, 1, false);
    RenderTexture target({width, height}, 1, false);
    source.bind();
    gl.ClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.PushAttrib(kAllAttribBits);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_LIGHTING);
    pushMatrixStacks();
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, source.colorTexture());
    target.bind();
    gl.Finish();
    std::vector<double> times;
    for (int i = 0; i < 25; ++i) {
        const auto start = Clock::now();
        drawFullTargetQuad();
        gl.Finish();
        times.push_back(msSince(start));
    }
    gl.BindTexture(GL_TEXTURE_2D, 0);
    popMatrixStacks();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopAttrib();
    bindScreen();
    gl.Viewport(0, 0, width, height);
    // The first draws compile the pipeline's variant.
    times.erase(times.begin(), times.begin() + 5);
    return percentile(times, 50.0);
}

int64_t framesBetween(double from, double to, int32_t fps) {
    return static_cast<int64_t>(std::floor((to - from) * fps + 1e-9));
}

const char* qualityName(int32_t q) {
    static const char* const names[] = {"Poor", "Low", "Medium", "High", "Ultra"};
    return q >= 0 && q <= 4 ? names[q] : "?";
}

int runBench(const BenchOptions& options) {
    restartWithHugePages();  // the process keeps its start time, so launch still counts from it
    const double launchMs = msSinceLaunch();
    const auto commandStart = Clock::now();
    if (!std::isfinite(options.range.from) || options.range.from < 0.0)
        throw CommandError("--from " + std::to_string(options.range.from) + ": give a time >= 0 s");
    if (options.range.to &&
        !(std::isfinite(*options.range.to) && *options.range.to > options.range.from))
        throw CommandError("--to " + std::to_string(*options.range.to) + ": must be after --from");
    DisplaySettings settings = options.display.settings();
    settings.fullScreen = false;
    // With --to given, an empty range is refused before anything is loaded.
    if (options.range.to &&
        framesBetween(options.range.from, *options.range.to, options.range.fps) < 1)
        throw CommandError("nothing to measure between --from and --to");
    const StreamSource source = openStream(options.stream);

    // The music is checked now and decodes in the background while the context opens and the
    // graph loads, as the player does; the last chunk's time tells how long decoding took.
    std::atomic<int64_t> musicDecodedAt{0};  // steady-clock ticks when the last chunk came
    SessionOptions sessionOptions;
    sessionOptions.stream = source.bytes;
    sessionOptions.streamLabel = source.label;
    sessionOptions.settings = settings;
    sessionOptions.screenSamples = options.display.screenSamples();
    if (!options.noAudio) {
        sessionOptions.music = options.music;
        sessionOptions.musicProgress = [&](int64_t) {
            musicDecodedAt.store(Clock::now().time_since_epoch().count());
        };
    }
    ShowSession session(std::move(sessionOptions));
    const auto musicStart = Clock::now();
    double showEnd = 0;
    try {
        session.open();
        // The show's end needs the music's length, which its decoding has long counted by now.
        showEnd = session.endSeconds();
        session.feed();
    } catch (const SessionError& e) {
        if (e.step() == SessionError::Step::Music && !session.music())
            throw CommandError(std::string(e.what()) + " (or bench with --no-audio)");
        throw CommandError(e.what());
    }
    settings = session.settings();
    Graph* graph = &session.graph();
    MusicStream* music = session.music();
    AudioFeed* feed = session.feed();
    const ShowSession::Timings opening = session.timings();
    auto stepStart = Clock::now();
    const double from = options.range.from;
    const double to = options.range.to ? *options.range.to : showEnd;
    const int64_t frameCount = framesBetween(from, to, options.range.fps);
    if (frameCount < 1) throw CommandError("nothing to measure between --from and --to");

    auto clipsAt = [&](double t) {
        nlohmann::json clips = nlohmann::json::array();
        for (const ClipOnScreen& c : clipsOnScreen(*graph, t))
            clips.push_back({{"item", c.item}, {"class", c.className}});
        return clips;
    };

    // Frame i shows music position from + i / fps, as `render` draws it.
    auto drawFrame = [&](int64_t i) {
        const double position = from + static_cast<double>(i) / options.range.fps + 1e-9;
        try {
            drawShowFrameAt(*graph, feed, position);
        } catch (const MusicError& e) {
            throw CommandError(e.what());
        }
        session.window().present();
        gl.Finish();
        return position;
    };

    prepareFrameState();
    stepStart = Clock::now();
    drawFrame(0);
    const double firstFrameMs = msSince(stepStart);
    const double startupMs = launchMs + msSince(commandStart);

    // The rest of the music decodes once the show is open; the yardstick and the frames are
    // timed after it, so that neither shares the cores with it.
    if (music) music->waitForFrames(music->frameCount());
    const double passMs = fullScreenPassMs(settings.width, settings.height);
    prepareFrameState();

    std::vector<FrameSample> samples;
    samples.reserve(static_cast<size_t>(frameCount));
    nlohmann::json costs = nlohmann::json::array();
    {
        GlCallCounter counter;
        counter.timeDraws(options.drawCosts);
        for (int64_t i = 0; i < frameCount; ++i) {
            const GlCounts before = counter.counts();
            const auto start = Clock::now();
            FrameSample sample;
            sample.time = drawFrame(i);
            sample.ms = msSince(start);
            sample.gl = counter.counts() - before;
            samples.push_back(sample);
            if (!options.quiet && !options.json && isatty(STDERR_FILENO) && i % 30 == 29)
                std::fprintf(stderr, "\r%lld/%lld frames", static_cast<long long>(i + 1),
                             static_cast<long long>(frameCount));
        }
        if (!options.quiet && !options.json && isatty(STDERR_FILENO))
            std::fprintf(stderr, "\r%*s\r", 40, "");
        for (const DrawCost& c : counter.drawCosts()) {
            const char* owner = ShaderProgram::ownerOf(c.program);
            const std::string what = c.kind != "draw" ? c.kind
                                     : c.program == 0 ? std::string("fixed function")
                                     : owner          ? std::string(owner)
                                                      : "program " + std::to_string(c.program);
            costs.push_back({{"what", what},
                             {"width", c.width},
                             {"height", c.height},
                             {"callsPerFrame", static_cast<double>(c.calls) / frameCount},
                             {"msPerFrame", c.ms / frameCount}});
        }
    }
    const FrameSummary s = summarizeFrames(samples);
    // A file damaged past the frames measured fails here, as it would fail a render.
    double musicDecodeMs = 0;
    if (music) {
        try {
            music->samples();
        } catch (const MusicError& e) {
            throw CommandError(e.what());
        }
        const Clock::time_point decodedAt{Clock::duration{musicDecodedAt.load()}};
        musicDecodeMs = std::chrono::duration<double, std::milli>(decodedAt - musicStart).count();
    }

    nlohmann::json slowest = nlohmann::json::array();
    for (const SlowMoment& m : s.slowest)
        slowest.push_back({{"time", m.time}, {"ms", m.ms}, {"clips", clipsAt(m.time)}});
    nlohmann::json report = {
        {"stream", source.label},
        {"width", settings.width},
        {"height", settings.height},
        {"quality", settings.quality},
        {"samples", settings.samples},
        {"msLinear", settings.msLinear},
        {"fps", options.range.fps},
        {"from", from},
        {"to", to},
        {"frames", s.frames},
        {"startup",
         {{"toFirstFrameMs", startupMs},
          {"musicMs", opening.musicMs},
          {"contextMs", opening.contextMs},
          {"readMs", opening.readMs},
          {"precalculationMs", opening.precalcMs},
          {"openMs", opening.openMs},
          {"firstFrameMs", firstFrameMs},
          {"musicDecodeMs", musicDecodeMs}}},
        {"framesPerSecond", s.fps},
        {"frameMs", {{"median", s.medianMs}, {"p95", s.p95Ms}, {"max", s.maxMs}}},
        {"fullScreenPassMs", passMs},
        {"medianFrameInPasses", passMs > 0 ? s.medianMs / passMs : 0.0},
        {"perFrame",
         {{"passes", s.passesPerFrame},
          {"draws", s.drawsPerFrame},
          {"textureUploads", s.uploadsPerFrame},
          {"uploadBytes", s.uploadBytesPerFrame},
          {"blits", s.blitsPerFrame}}},
        {"slowest", slowest}};
    if (options.drawCosts) report["drawCosts"] = costs;
    if (options.json) {
        std::printf("%s\n", report.dump(2).c_str());
        return 0;
    }
    std::printf(
        "%s at %dx%d, quality %s, %d samples, MSLinear %s: %.2f-%.2f s at %d fps, %lld "
        "frames\n",
        source.label.c_str(), settings.width, settings.height, qualityName(settings.quality),
        settings.samples, settings.msLinear ? "on" : "off", from, to, options.range.fps,
        static_cast<long long>(s.frames));
    std::printf(
        "start-up     %.0f ms from launch to the first frame: music %.0f, then the context %.0f "
        "beside reading and CPU precalculation %.0f, then GL precalculation %.0f (%.0f in all), "
        "first frame %.0f\n",
        startupMs, opening.musicMs, opening.contextMs, opening.readMs, opening.precalcMs,
        opening.openMs, firstFrameMs);
    if (music)
        std::printf("             the music decoded in the background in %.0f ms\n", musicDecodeMs);
    std::printf("full-screen  one textured pass %.3f ms: the median frame costs %.1f of them\n",
                passMs, passMs > 0 ? s.medianMs / passMs : 0.0);
    std::printf("%s", formatFrameSummary(s, [&](double t) {
                          return describeClipsOnScreen(*graph, t);
                      }).c_str());
    if (options.drawCosts) {
        std::printf("draw costs (each draw timed alone, so the frames above ran slower):\n");
        for (const auto& c : costs)
            std::printf("  %8.2f ms/frame  %6.1f calls  %-22s %dx%d\n",
                        c["msPerFrame"].get<double>(), c["callsPerFrame"].get<double>(),
                        c["what"].get<std::string>().c_str(), c["width"].get<int>(),
                        c["height"].get<int>());
    }
    return 0;
}

RunCommand addBench(CLI::App& command) {
    auto options = std::make_shared<BenchOptions>();
    addStreamArgument(command, options->stream);
    addDisplayOptions(&command, options->display, false);
    addRangeOptions(command, options->range, "frames per second of show time");
    addMusicOption(command, options->music);
    command.add_flag("--no-audio", options->noAudio, "no music: the audio target stays unfed");
    command.add_flag("--json", options->json, "print one JSON object");
    command.add_flag("--draw-costs", options->drawCosts,
                     "time every draw alone and list where the time goes (slows the frames)");
    command.add_flag("-q,--quiet", options->quiet, "no progress output");
    return [options] { return runBench(*options); };
}

const CommandEntry registered{
    "bench",
    "Measure how fast a show draws here: headless frames at fixed time steps, no encoding; "
    "frame-time percentiles, the slowest moments, GL work per frame and start-up time",
    addBench};

}  // namespace

}  // namespace qf::cli
