#include "playback/player_startup.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_stats.h"
#include "platform/setup_dialog.h"
#include "playback/audio_capture.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/frame_pacer.h"
#include "playback/frame_stats.h"
#include "playback/loading_screen.h"
#include "playback/music_stream.h"
#include "playback/player_overlay.h"
#include "playback/player_transport.h"

namespace qf {

bool processorSupported() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2");
#else
    return true;  // no such extensions to ask for elsewhere
#endif
}

// Each frame is timed from the end of the one before (what the viewer waits), with the
// refreshes of a 60 Hz display it missed; in fixed memory, however long the play.
class Player::Statistics {
public:
    void frameShown(float t) {
        const auto now = std::chrono::steady_clock::now();
        FrameSample sample;
        sample.time = t;
        sample.ms = std::chrono::duration<double, std::milli>(now - last_).count();
        sample.dropped = shown_ ? droppedRefreshes(sample.ms / 1000.0, kDefaultRefreshHz) : 0;
        sample.gl = counter_.counts() - before_;
        before_ = counter_.counts();
        last_ = now;
        shown_ = true;
        tally_.add(sample);
    }
    FrameSummary summary() const { return tally_.summary(); }

private:
    GlCallCounter counter_;
    FrameTally tally_;
    GlCounts before_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

// The show goes before the context it drew with, and the overlay's textures too.
Player::~Player() {
    capture_.reset();
    statistics_.reset();
    overlay_.reset();
    feed_.reset();
    graph_.reset();
    loadingScreen_.reset();
    session_.reset();
}

int runPlayer(const PlayerOptions& options) {
    return Player(options).run();
}

int Player::run() {
    if (const std::optional<int> code = open()) return *code;
    if (!options_.stats) return play();

    statistics_ = std::make_unique<Statistics>();
    // Escape ends the process at once, as always, but not before the figures are out.
    session_->window().setQuitHandler([this] {
        report();
        quitProcessNow();
    });
    const int code = play();
    report();
    return code;
}

std::optional<int> Player::open() {
    if (!processorSupported())
        return fail("Sorry, sse/sse2 is required to run this demo.", messageBoxes());
    if (options_.showSetupDialog) {
        try {
            if (runSetupDialog(options_.session.settings) == SetupOutcome::Exit) return 0;
        } catch (const SetupDialogError& e) {
            return fail(std::string("cannot show the set-up dialog: ") + e.what(), false);
        }
    }
    try {
        // Before the long load: a device that cannot be opened is reported at once.
        if (options_.audioInput) capture_ = std::make_unique<AudioCapture>(*options_.audioInput);
    } catch (const AudioError& e) {
        return fail(e.what(), messageBoxes());
    }
    try {
        openSession();
        if (options_.showOpened) options_.showOpened(*session_);
    } catch (const SessionError& e) {
        return fail(e.step() == SessionError::Step::Load ? "cannot load " + std::string(e.what())
                                                         : e.what(),
                    messageBoxes());
    }
    graph_ = session_->releaseGraph();
    overlay_ = std::make_unique<PlayerOverlay>();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    session_->window().present();
    return std::nullopt;
}

// The music's start is checked before the long load, so a missing file or one that is not MP3
// is reported at once; the rest is checked and decoded in the background while the window
// opens and the graph loads, behind the loading screen, and damage anywhere in it is reported
// before the show starts.
void Player::openSession() {
    // A reload may put a longer show in the place of this one.
    if (options_.pollShow) options_.session.keepWholeMusic = true;
    session_.emplace(options_.session);
    ShowSession& session = *session_;
    ShowSession::Hooks hooks;
    hooks.contextReady = [this, &session] {
        if (!session.settings().vertexTextures) {
            throw SessionError(SessionError::Step::Context,
                               "Sorry, your graphics card is not OpenGL 2.0 compatible. \n(No "
                               "vertex texture image units are available.)");
        }
        loadingScreen_ = std::make_unique<LoadingScreen>(session.window());
    };
    hooks.progress = [this](const GraphLoader& l, float p) { loadingScreen_->show(l, p); };
    session.open(hooks);
}

int64_t Player::endMsOf(const Graph& show) {
    const double end = options_.untilSeconds ? *options_.untilSeconds
                                             : endOfShow(show.lengthSeconds(), session_->music());
    return std::llround(end * 1000.0);
}

// Should decoding still meet a fault the check could not find, the clock ends the show at the
// last good sample, and the fault is reported instead of a normal end. Without music a steady
// clock runs, and the show's end ends it (a reload may move that end).
int Player::play() {
    MainWindow& window = session_->window();
    MusicStream* music = session_->music();
    try {
        std::string clockNote;
        std::unique_ptr<PlaybackClock> clock =
            music ? openPlaybackClock(*music, options_.audio, &clockNote)
                  : std::make_unique<MonotonicClock>(kMaxShowSeconds);
        if (!clockNote.empty()) note(clockNote);
        if (music) feed_ = std::make_unique<AudioFeed>(*music, graph_->audioTarget);
        ShowInPlay show{graph_.get(), feed_.get(), endMsOf(*graph_)};
        Transport transport(*clock, static_cast<double>(show.endMs) / 1000.0);
        window.setKeyHandler([&](const KeyPress& key) { transport.press(key); });
        struct KeysOff {
            MainWindow& window;
            ~KeysOff() { window.setKeyHandler({}); }
        } keysOff{window};
        FrameLoopHooks hooks;
        hooks.beforeFrame = [&](ShowInPlay& s) {
            overlay_->frameStarted();
            reload(s);
            transport.setEnd(static_cast<double>(s.endMs) / 1000.0);
            changeLive(transport);
        };
        hooks.overDraw = [&](const ShowInPlay& s, float t) {
            overlay_->draw(window, *s.graph, t, transport.overlayShown(), transport.paused());
        };
        // No more frames than the display shows, headless as in a window.
        FramePacer pacer(window.refreshHz());
        hooks.afterFrame = [&](float t) {
            if (capture_) capture_->framePresented();  // before the pacer waits
            pacer.framePresented();
            if (statistics_) statistics_->frameShown(t);
        };
        const FrameLoopResult result =
            runFrameLoop(show, window, *clock, options_.fromSeconds, hooks);
        if (result.end == FrameLoopResult::End::MusicStopped && music && music->decodingEnded() &&
            !music->failure().empty())
            throw MusicError(music->failure());
    } catch (const MusicError& e) {
        return fail(e.what(), messageBoxes());
    }
    return 0;
}

void Player::changeLive(Transport& transport) {
    if (options_.betweenFrames) {
        const std::span<const uint8_t> stream =
            reloadedBytes_.empty() ? options_.session.stream : std::span(reloadedBytes_);
        LiveShow live{*graph_, stream, showVersion_, transport};
        options_.betweenFrames(live);
    }
    if (capture_) capture_->update(graph_->audioTarget);
}

void Player::reload(ShowInPlay& show) {
    const auto now = std::chrono::steady_clock::now();
    if (!options_.pollShow || now - lastPoll_ < std::chrono::duration<double>(kReloadPollSeconds))
        return;
    lastPoll_ = now;
    std::optional<ShowUpdate> update = options_.pollShow();
    if (!update) return;
    const std::optional<std::string> error =
        update->error.empty() ? swapIn(std::move(update->stream), show) : update->error;
    if (!error) {
        for (const std::string& warning : update->warnings) note(warning);
        return;
    }
    note(*error);
    overlay_->setBanner(*error);
}

// The new show loads into a context of its own: the playing one is untouched until the new one
// replaces it. Returns why it could not, if it could not.
std::optional<std::string> Player::swapIn(std::vector<uint8_t> stream, ShowInPlay& show) {
    const std::string& label = options_.session.streamLabel;
    try {
        GraphLoader loader(stream, session_->settings());
        loader.graph().context.attachDrawing(&session_->drawing());
        loader.load();
        std::unique_ptr<Graph> fresh = loader.release();
        MusicStream* music = session_->music();
        auto freshFeed = music ? std::make_unique<AudioFeed>(*music, fresh->audioTarget) : nullptr;
        // The old feed goes before the old graph whose target it writes.
        feed_ = std::move(freshFeed);
        graph_ = std::move(fresh);
        reloadedBytes_ = std::move(stream);
        ++showVersion_;
        show = {graph_.get(), feed_.get(), endMsOf(*graph_)};
        overlay_->setBanner({});
        note("reloaded " + label);
        return std::nullopt;
    } catch (const StreamError& e) {
        return "cannot load " + label + ": " + e.what();
    }
}

void Player::report() const {
    const FrameSummary s = statistics_->summary();
    std::printf("played %lld frames; dropped %lld (%g Hz refreshes that showed an old frame)\n",
                static_cast<long long>(s.frames), static_cast<long long>(s.dropped),
                kDefaultRefreshHz);
    std::printf("%s", formatFrameSummary(s, [&](double t) {
                          return describeClipsOnScreen(*graph_, t);
                      }).c_str());
    if (capture_) std::printf("%s", capture_->latencyReport().c_str());
    std::fflush(stdout);
}

void Player::note(const std::string& message) const {
    if (options_.report)
        options_.report(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

int Player::fail(const std::string& message, bool messageBox) const {
    note(message);
    if (messageBox) showErrorBox(message);
    return 1;
}

// Message boxes only where a window could be shown.
bool Player::messageBoxes() const {
    return options_.session.surface == SessionOptions::Surface::Window && displayAvailable();
}

}  // namespace qf
