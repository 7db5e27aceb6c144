#include "playback/player_startup.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_stats.h"
#include "platform/setup_dialog.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/frame_stats.h"
#include "playback/loading_screen.h"
#include "playback/music_stream.h"
#include "scene/drawing_families.h"

namespace qf {

bool processorSupported() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2");
#else
    return true;  // no such extensions to ask for elsewhere
#endif
}

int runPlayer(const PlayerOptions& options) {
    const bool window = !options.headless;
    // Message boxes only where a window could be shown.
    const bool boxes = window && displayAvailable();
    auto reportText = [&](const std::string& message) {
        if (options.report)
            options.report(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    };
    auto showStartupError = [&](const std::string& message, bool useMessageBox) {
        reportText(message);
        if (useMessageBox) showErrorBox(message);
    };

    if (!processorSupported()) {
        showStartupError("Sorry, sse/sse2 is required to run this demo.", boxes);
        return 1;
    }

    DisplaySettings settings = options.settings;
    if (options.showSetupDialog) {
        try {
            if (runSetupDialog(settings) == SetupOutcome::Exit) return 0;
        } catch (const SetupDialogError& e) {
            showStartupError(std::string("cannot show the set-up dialog: ") + e.what(), false);
            return 1;
        }
    }

    // The music is checked before the long load, so a missing file or one that is not MP3 is
    // reported at once; it then decodes in the background while the window opens and the
    // graph loads.
    std::unique_ptr<MusicStream> music;
    try {
        music = std::make_unique<MusicStream>(MusicStream::decodeInBackground(options.music));
    } catch (const MusicError& e) {
        showStartupError(e.what(), boxes);
        return 1;
    }

    DemoContext::instance().setScreenSize(settings.width, settings.height);
    std::unique_ptr<MainWindow> mainWindow;
    try {
        mainWindow =
            window ? createSdlWindow(settings, options.screenSamples)
                   : createHeadlessWindow(settings.width, settings.height, options.screenSamples);
    } catch (const GlStartupError& e) {
        showStartupError(e.what(), boxes);
        return 1;
    }

    GLint vertexUnits = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    settings.vertexTextures = vertexUnits > 0;
    if (!settings.vertexTextures) {
        showStartupError(
            "Sorry, your graphics card is not OpenGL 2.0 compatible. \n(No vertex texture image "
            "units are available.)",
            boxes);
        return 1;
    }

    registerDrawingFamilies();
    LoadingScreen loadingScreen(*mainWindow);
    std::unique_ptr<Graph> graph;
    try {
        GraphLoader loader(options.stream, settings,
                           [&](const GraphLoader& l) { loadingScreen.show(l); });
        loader.load();
        graph = loader.release();
    } catch (const StreamError& e) {
        showStartupError("cannot load " + options.streamLabel + ": " + e.what(), boxes);
        return 1;
    }
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    mainWindow->present();
    // Damage that decoding has already met is reported before the show starts, as a whole
    // decode would have.
    if (const std::string fault = music->failure(); !fault.empty()) {
        showStartupError(fault, boxes);
        return 1;
    }

    // Damage met later stops the music there: the clock ends the show at the last good
    // sample, and the fault is reported instead of a normal end.
    auto play = [&](const std::function<void(float)>& afterFrame) {
        try {
            std::string note;
            std::unique_ptr<PlaybackClock> clock = openPlaybackClock(*music, options.audio, &note);
            if (!note.empty()) reportText(note);
            AudioFeed feed(*music, graph->audioTarget);
            const FrameLoopResult result = runFrameLoop(
                *graph, *mainWindow, *clock, &feed, options.endMs, afterFrame, options.fromSeconds);
            if (result.end == FrameLoopResult::End::MusicStopped && music->decodingEnded() &&
                !music->failure().empty())
                throw MusicError(music->failure());
        } catch (const MusicError& e) {
            showStartupError(e.what(), boxes);
            return 1;
        }
        return 0;
    };
    if (!options.stats) return play({});

    // Each frame is timed from the end of the one before (what the viewer waits), with the
    // refreshes of a 60 Hz display it missed.
    std::optional<GlCallCounter> counter(std::in_place);
    std::vector<FrameSample> frames;
    GlCounts before;
    auto last = std::chrono::steady_clock::now();
    auto afterFrame = [&](float t) {
        const auto now = std::chrono::steady_clock::now();
        FrameSample sample;
        sample.time = t;
        sample.ms = std::chrono::duration<double, std::milli>(now - last).count();
        sample.dropped = frames.empty() ? 0 : droppedRefreshes(sample.ms / 1000.0, 60.0);
        sample.gl = counter->counts() - before;
        before = counter->counts();
        last = now;
        frames.push_back(sample);
    };
    auto report = [&] {
        const FrameSummary s = summarizeFrames(frames);
        std::printf("played %lld frames; dropped %lld (60 Hz refreshes that showed an old frame)\n",
                    static_cast<long long>(s.frames), static_cast<long long>(s.dropped));
        std::printf("%s", formatFrameSummary(s, [&](double t) {
                              return describeClipsOnScreen(*graph, t);
                          }).c_str());
        std::fflush(stdout);
    };
    // Escape ends the process at once, as always, but not before the figures are out.
    mainWindow->setQuitHandler([&] {
        report();
        quitProcessNow();
    });
    const int code = play(afterFrame);
    report();
    return code;
}

}  // namespace qf
