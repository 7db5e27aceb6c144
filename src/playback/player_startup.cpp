#include "playback/player_startup.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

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
#include "playback/player_overlay.h"
#include "playback/player_transport.h"
#include "playback/show_session.h"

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
    SessionOptions sessionOptions;
    sessionOptions.stream = options.stream;
    sessionOptions.streamLabel = options.streamLabel;
    sessionOptions.settings = settings;
    sessionOptions.music = options.music;
    sessionOptions.surface =
        window ? SessionOptions::Surface::Window : SessionOptions::Surface::Headless;
    sessionOptions.screenSamples = options.screenSamples;
    ShowSession session(std::move(sessionOptions));
    std::optional<LoadingScreen> loadingScreen;
    ShowSession::Hooks hooks;
    hooks.contextReady = [&] {
        if (!session.settings().vertexTextures) {
            throw SessionError(SessionError::Step::Context,
                               "Sorry, your graphics card is not OpenGL 2.0 compatible. \n(No "
                               "vertex texture image units are available.)");
        }
        loadingScreen.emplace(session.window());
    };
    hooks.progress = [&](const GraphLoader& l) { loadingScreen->show(l); };
    try {
        session.open(hooks);
        settings = session.settings();
    } catch (const SessionError& e) {
        showStartupError(e.step() == SessionError::Step::Load
                             ? "cannot load " + std::string(e.what())
                             : e.what(),
                         boxes);
        return 1;
    }
    MainWindow* mainWindow = &session.window();
    MusicStream* music = session.music();
    std::unique_ptr<Graph> graph = session.releaseGraph();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    mainWindow->present();
    // Damage that decoding has already met is reported before the show starts, as a whole
    // decode would have.
    if (const std::string fault = music->failure(); !fault.empty()) {
        showStartupError(fault, boxes);
        return 1;
    }

    // A reload swaps graph and feed between frames; the stream bytes a reloaded graph came from
    // are kept with it.
    std::vector<uint8_t> reloadedBytes;
    std::unique_ptr<AudioFeed> feed;
    PlayerOverlay overlay;
    auto lastPoll = std::chrono::steady_clock::now();
    auto reload = [&](ShowInPlay& show) {
        const auto now = std::chrono::steady_clock::now();
        if (!options.pollShow || now - lastPoll < std::chrono::duration<double>(kReloadPollSeconds))
            return;
        lastPoll = now;
        std::optional<ShowUpdate> update = options.pollShow();
        if (!update) return;
        std::string error = update->error;
        if (error.empty()) {
            // The new show loads into a context of its own: the playing one is untouched until
            // the new one replaces it.
            try {
                GraphLoader loader(update->stream, settings);
                loader.graph().context.attachDrawing(&session.drawing());
                loader.load();
                std::unique_ptr<Graph> fresh = loader.release();
                auto freshFeed = std::make_unique<AudioFeed>(*music, fresh->audioTarget);
                // The old feed goes before the old graph whose target it writes.
                feed = std::move(freshFeed);
                graph = std::move(fresh);
                reloadedBytes = std::move(update->stream);
                show = {graph.get(), feed.get()};
                overlay.setBanner({});
                reportText("reloaded " + options.streamLabel);
            } catch (const StreamError& e) {
                error = "cannot load " + options.streamLabel + ": " + e.what();
            }
        }
        if (!error.empty()) {
            reportText(error);
            overlay.setBanner(error);
        }
    };

    // Damage met later stops the music there: the clock ends the show at the last good
    // sample, and the fault is reported instead of a normal end.
    auto play = [&](const std::function<void(float)>& afterFrame) {
        try {
            std::string note;
            std::unique_ptr<PlaybackClock> clock = openPlaybackClock(*music, options.audio, &note);
            if (!note.empty()) reportText(note);
            feed = std::make_unique<AudioFeed>(*music, graph->audioTarget);
            Transport transport(*clock, static_cast<double>(options.endMs) / 1000.0);
            mainWindow->setKeyHandler([&](const KeyPress& key) { transport.press(key); });
            struct KeysOff {
                MainWindow& window;
                ~KeysOff() { window.setKeyHandler({}); }
            } keysOff{*mainWindow};
            ShowInPlay show{graph.get(), feed.get()};
            FrameLoopHooks hooks;
            hooks.beforeFrame = [&](ShowInPlay& s) {
                overlay.frameStarted();
                reload(s);
            };
            hooks.overDraw = [&](const ShowInPlay& s, float t) {
                overlay.draw(*mainWindow, *s.graph, t, transport.overlayShown(),
                             transport.paused());
            };
            hooks.afterFrame = afterFrame;
            const FrameLoopResult result =
                runFrameLoop(show, *mainWindow, *clock, options.endMs, options.fromSeconds, hooks);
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
