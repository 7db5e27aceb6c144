// quillfen bench: how fast a show draws here. Renders headless at fixed time steps without
// encoding and reports frame-time percentiles, the slowest moments and what they show, the GL
// work per frame, the start-up time, and the cost of one full-screen textured pass on the same
// surface, so a show's cost also reads as a number of such passes.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "commands.h"
#include "display_options.h"
#include "gl_errors.h"
#include "huge_pages.h"
#include "option_groups.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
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
#include "session_options.h"
#include "stream_source.h"

namespace qf::cli {

namespace fs = std::filesystem;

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
    RenderTexture source({width, height}, false);
    RenderTexture target({width, height}, false);
    source.bind();
    gl.ClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    GlStateGuard state;
    state.attributes(kAllAttribBits);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_LIGHTING);
    state.matrixStacks();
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
    state.restore();
    bindScreen();
    gl.Viewport(0, 0, width, height);
    // The first draws compile the pipeline's variant.
    times.erase(times.begin(), times.begin() + 5);
    return percentile(times, 50.0);
}

// The show opened as the player opens it: the music checked at once and decoded in the
// background while the context opens and the graph loads; the last chunk's time tells how long
// decoding took.
class BenchSession {
public:
    BenchSession(const BenchOptions& options, const StreamSource& source) {
        std::optional<fs::path> music;
        if (!options.noAudio) music = options.music;
        SessionOptions opening = sessionOptions(source, options.display, music);
        opening.prime = true;  // as the player opens it
        if (music)
            opening.musicProgress = [this](int64_t) {
                musicDecodedAt_.store(Clock::now().time_since_epoch().count());
            };
        refuseFramesBeyondMemory(opening, 0);
        session_.emplace(std::move(opening));
        musicStart_ = Clock::now();
        try {
            openSession(*session_);
        } catch (const SessionError& e) {
            if (e.step() == SessionError::Step::Music && !session_->music())
                throw CommandError(std::string(e.what()) + " (or bench with --no-audio)");
            throw;
        } catch (const std::bad_alloc&) {
            throwOutOfMemory(session_->settings());
        }
    }
    ShowSession& operator*() { return *session_; }
    ShowSession* operator->() { return &*session_; }

    // Waits for the music to decode; how long it took from the start. A file damaged past the
    // frames measured fails here, as it would fail a render.
    double musicDecodeMs() {
        MusicStream* music = session_->music();
        if (!music) return 0;
        music->samples();
        const Clock::time_point decodedAt{Clock::duration{musicDecodedAt_.load()}};
        return std::chrono::duration<double, std::milli>(decodedAt - musicStart_).count();
    }

private:
    std::atomic<int64_t> musicDecodedAt_{0};  // steady-clock ticks when the last chunk came
    Clock::time_point musicStart_;
    std::optional<ShowSession> session_;
};

// One frame drawn and finished, so that its time is the whole frame's. A frame the driver
// could not finish ends the measurement.
void drawFrame(ShowSession& session, double position) {
    drawShowFrameAt(session.graph(), session.feed(), position);
    session.window().present();
    gl.Finish();
    char when[48];
    std::snprintf(when, sizeof when, "the frame at %.3f s",
                  static_cast<double>(truncateToMs(position)) / 1000.0);
    throwOnGlErrors(when, &session.graph());
}

struct Measurement {
    std::vector<FrameSample> samples;
    nlohmann::json drawCosts = nlohmann::json::array();  // with --draw-costs
};

// Every frame of the range timed, with what it asked of GL.
Measurement measureFrames(ShowSession& session, const FrameRange& frames,
                          const BenchOptions& options) {
    Measurement m;
    m.samples.reserve(static_cast<size_t>(frames.count()));
    const bool progress = !options.quiet && !options.json && isatty(STDERR_FILENO);
    GlCallCounter counter;
    counter.timeDraws(options.drawCosts);
    for (int64_t i = 0; i < frames.count(); ++i) {
        const GlCounts before = counter.counts();
        const auto start = Clock::now();
        FrameSample sample;
        sample.time = frames.position(i);
        drawFrame(session, sample.time);
        sample.ms = msSince(start);
        sample.gl = counter.counts() - before;
        m.samples.push_back(sample);
        if (progress && i % 30 == 29)
            std::fprintf(stderr, "\r%lld/%lld frames", static_cast<long long>(i + 1),
                         static_cast<long long>(frames.count()));
    }
    if (progress) std::fprintf(stderr, "\r%*s\r", 40, "");
    const auto count = static_cast<double>(frames.count());
    for (const DrawCost& c : counter.drawCosts()) {
        const char* owner = session.drawing().programs.ownerOf(c.program);
        const std::string what = c.kind != "draw" ? c.kind
                                 : c.program == 0 ? std::string("fixed function")
                                 : owner          ? std::string(owner)
                                                  : "program " + std::to_string(c.program);
        m.drawCosts.push_back({{"what", what},
                               {"width", c.width},
                               {"height", c.height},
                               {"callsPerFrame", static_cast<double>(c.calls) / count},
                               {"msPerFrame", c.ms / count}});
    }
    return m;
}

struct StartupTimes {
    double toFirstFrameMs = 0, firstFrameMs = 0, musicDecodeMs = 0;
    ShowSession::Timings opening;
};

nlohmann::json benchReport(const std::string& stream, const DisplaySettings& settings,
                           const FrameRange& frames, double to, const StartupTimes& startup,
                           double passMs, const FrameSummary& s, const Graph& graph) {
    nlohmann::json slowest = nlohmann::json::array();
    for (const SlowMoment& m : s.slowest) {
        nlohmann::json clips = nlohmann::json::array();
        for (const ClipOnScreen& c : clipsOnScreen(graph, m.time))
            clips.push_back({{"item", c.item}, {"class", c.className}});
        slowest.push_back({{"time", m.time}, {"ms", m.ms}, {"clips", clips}});
    }
    const ShowSession::Timings& opening = startup.opening;
    return {{"stream", stream},
            {"width", settings.width},
            {"height", settings.height},
            {"quality", settings.quality},
            {"samples", settings.samples},
            {"msLinear", settings.msLinear},
            {"fps", frames.fps()},
            {"from", frames.from()},
            {"to", to},
            {"frames", s.frames},
            {"startup",
             {{"toFirstFrameMs", startup.toFirstFrameMs},
              {"musicMs", opening.musicMs},
              {"contextMs", opening.contextMs},
              {"readMs", opening.readMs},
              {"primeMs", opening.primeMs},
              {"precalculationMs", opening.precalcMs},
              {"openMs", opening.openMs},
              {"firstFrameMs", startup.firstFrameMs},
              {"musicDecodeMs", startup.musicDecodeMs}}},
            {"framesPerSecond", s.fps},
            {"frameMs", {{"median", s.medianMs}, {"p95", s.p95Ms}, {"max", s.maxMs}}},
            {"framesOver33Ms", s.framesOver33Ms},
            {"framesOver50Ms", s.framesOver50Ms},
            {"fullScreenPassMs", passMs},
            {"medianFrameInPasses", passMs > 0 ? s.medianMs / passMs : 0.0},
            {"perFrame",
             {{"passes", s.passesPerFrame},
              {"draws", s.drawsPerFrame},
              {"textureUploads", s.uploadsPerFrame},
              {"uploadBytes", s.uploadBytesPerFrame},
              {"blits", s.blitsPerFrame}}},
            {"slowest", slowest}};
}

void printReport(const nlohmann::json& r, const FrameSummary& s, const Graph& graph,
                 bool withMusic) {
    const auto& startup = r["startup"];
    auto ms = [&](const char* key) { return startup[key].get<double>(); };
    std::printf(
        "%s at %dx%d, quality %s, %d samples, MSLinear %s: %.2f-%.2f s at %d fps, %lld "
        "frames\n",
        r["stream"].get<std::string>().c_str(), r["width"].get<int>(), r["height"].get<int>(),
        qualityName(r["quality"].get<int>()), r["samples"].get<int>(),
        r["msLinear"].get<bool>() ? "on" : "off", r["from"].get<double>(), r["to"].get<double>(),
        r["fps"].get<int>(), static_cast<long long>(s.frames));
    std::printf(
        "start-up     %.0f ms from launch to the first frame: music %.0f, then the context %.0f "
        "beside reading and CPU precalculation %.0f, then GL precalculation %.0f and priming "
        "%.0f (%.0f in all), first frame %.0f\n",
        ms("toFirstFrameMs"), ms("musicMs"), ms("contextMs"), ms("readMs"), ms("precalculationMs"),
        ms("primeMs"), ms("openMs"), ms("firstFrameMs"));
    if (withMusic)
        std::printf("             the music decoded in the background in %.0f ms\n",
                    ms("musicDecodeMs"));
    std::printf("full-screen  one textured pass %.3f ms: the median frame costs %.1f of them\n",
                r["fullScreenPassMs"].get<double>(), r["medianFrameInPasses"].get<double>());
    std::printf("%s", formatFrameSummary(s, [&](double t) {
                          return describeClipsOnScreen(graph, t);
                      }).c_str());
    if (!r.contains("drawCosts")) return;
    std::printf("draw costs (each draw timed alone, so the frames above ran slower):\n");
    for (const auto& c : r["drawCosts"])
        std::printf("  %8.2f ms/frame  %6.1f calls  %-22s %dx%d\n", c["msPerFrame"].get<double>(),
                    c["callsPerFrame"].get<double>(), c["what"].get<std::string>().c_str(),
                    c["width"].get<int>(), c["height"].get<int>());
}

// The measurement of an opened show: start-up, the yardstick, every frame of the range.
// launchMs: from launch to commandStart, when the command began.
int measure(BenchSession& bench, const BenchOptions& options, const StreamSource& source,
            double launchMs, Clock::time_point commandStart) {
    ShowSession& session = *bench;
    // The show's end needs the music's length, which its decoding has long counted by now.
    const ShowEnd end = showEndOf(session, options.music);
    session.feed();  // made now, not in the first frame's time
    const FrameRange frames = options.range.frames(end, "measure");

    StartupTimes startup;
    startup.opening = session.timings();
    throwOnGlErrors("the show's precalculation", &session.graph());
    prepareFrameState();
    const auto firstFrameStart = Clock::now();
    drawFrame(session, frames.position(0));
    startup.firstFrameMs = msSince(firstFrameStart);
    startup.toFirstFrameMs = launchMs + msSince(commandStart);

    // The rest of the music decodes once the show is open; the yardstick and the frames are
    // timed after it, so that neither shares the cores with it.
    if (MusicStream* music = session.music()) music->waitForFrames(music->frameCount());
    const DisplaySettings& settings = session.settings();
    const double passMs = fullScreenPassMs(settings.width, settings.height);
    throwOnGlErrors("the full-screen pass");
    prepareFrameState();
    const Measurement measured = measureFrames(session, frames, options);
    const FrameSummary summary = summarizeFrames(measured.samples);
    startup.musicDecodeMs = bench.musicDecodeMs();

    nlohmann::json report =
        benchReport(source.label, settings, frames, options.range.to.value_or(end.seconds), startup,
                    passMs, summary, session.graph());
    if (options.drawCosts) report["drawCosts"] = measured.drawCosts;
    if (options.json)
        std::printf("%s\n", report.dump(2).c_str());
    else
        printReport(report, summary, session.graph(), session.music() != nullptr);
    return 0;
}

int runBench(const BenchOptions& options) {
    restartWithHugePages();  // the process keeps its start time, so launch still counts from it
    const double launchMs = msSinceLaunch();
    const auto commandStart = Clock::now();
    // With --to given, an empty range is refused before anything is loaded.
    options.range.check("measure");
    const StreamSource source = openStream(options.stream);
    if (options.range.from > 0 || options.range.to)
        options.range.frames(lengthOf(source), "measure");
    BenchSession session(options, source);
    try {
        return measure(session, options, source, launchMs, commandStart);
    } catch (const std::bad_alloc&) {
        throwOutOfMemory(session->settings());
    }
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
