#pragma once

// A show opened for drawing, the way every command opens one: the music checked and decoding in
// the background, the screen size set, a GL context (a window or headless) with its vertex
// texture support probed, the drawing families registered and the graph loaded and
// precalculated. The stream is read and its bitmaps and meshes computed on a second thread
// while the context is made, so the driver's loading and the show's CPU work overlap; the
// precalculation that draws follows. Each step throws SessionError naming what failed, and the
// caller words it in its own style.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "core/display_settings.h"
#include "core/graph.h"
#include "platform/gl_context.h"
#include "playback/audio_feed.h"
#include "playback/music_stream.h"
#include "render/drawing_context.h"

namespace qf {

class GraphLoader;

class SessionError : public std::runtime_error {
public:
    enum class Step { Music, Context, Load };
    SessionError(Step step, const std::string& message)
        : std::runtime_error(message), step_(step) {}
    // Which step failed: commands name the option behind it (--music, --size, the stream).
    Step step() const { return step_; }

private:
    Step step_;
};

struct SessionOptions {
    std::span<const uint8_t> stream;  // must outlive the session
    std::string streamLabel = "embedded stream";
    DisplaySettings settings;
    // None: the show runs without music and its audio target stays unfed.
    std::optional<std::filesystem::path> music;
    // Told on the decoding thread as the music's samples become final.
    MusicStream::ProgressHook musicProgress;
    enum class Surface { Window, Headless };
    Surface surface = Surface::Headless;
    int32_t screenSamples = -1;  // kAutoScreenSamples: the driver decides
    // All of the music is held, not only as far as the show reaches: a show that may be replaced
    // by a longer one (a reload) needs it.
    bool keepWholeMusic = false;
    // What the show draws with is compiled before its first frame (playback/show_primer.h), so
    // that no part stutters when it first appears, however cold the driver's shader cache. For
    // those who watch it in real time (play, bench); a render pays the same time either way.
    bool prime = false;
    // A window of another size than the show's screen, never full screen (an editor shows the
    // screen in a panel of a larger window); 0 x 0: the screen's size.
    int32_t windowWidth = 0, windowHeight = 0;
};

// Where a show of this length ends with this music (null: none): its length, or the music's
// when that is shorter. Throws MusicError when the music's length cannot be had.
double endOfShow(double lengthSeconds, const MusicStream* music);

class ShowSession {
public:
    explicit ShowSession(SessionOptions options);
    ShowSession(const ShowSession&) = delete;
    ShowSession& operator=(const ShowSession&) = delete;
    ~ShowSession();

    // What a caller does between the steps: when the context is made (check the settings
    // probed, show a loading screen; throwing SessionError stops the opening), and as the
    // priming and the precalculation that draws go on, with the loader of the show and the
    // progress of the whole opening (0..1).
    struct Hooks {
        std::function<void()> contextReady;
        std::function<void(const GraphLoader&, float progress)> progress;
    };
    // Checks the music file's start now (a file that is not MPEG audio is refused at once; the
    // rest is checked and decoded in the background), then makes the context while the stream
    // is read and precalculated as far as it can be without one, then finishes the
    // precalculation, primes, and last refuses music damaged anywhere. A context that cannot be
    // made is reported before a stream that cannot be loaded. The music is held only as far as the
    // show can reach.
    void open(const Hooks& hooks = {});

    const DisplaySettings& settings() const { return options_.settings; }
    const std::string& streamLabel() const { return options_.streamLabel; }
    MainWindow& window() { return *window_; }
    Graph& graph() { return *graph_; }
    // The textures, current target and programs of the show's drawing. A graph loaded to take
    // the show's place (a reload) is attached to it too.
    DrawingContext& drawing() { return drawing_; }
    // Hands the graph to a caller that may replace it (a reload); it must go before the
    // session does.
    std::unique_ptr<Graph> releaseGraph();
    MusicStream* music() { return music_ ? &*music_ : nullptr; }
    // The music fed into the graph's audio target, made on first use (the music's length must
    // be known); null without music.
    AudioFeed* feed();
    // The show's own length (Graph::lengthSeconds), once it is open.
    double lengthSeconds() const { return lengthSeconds_; }
    // Where the show ends: its own length, or the music's when that is shorter.
    double endSeconds();

    // How long each step took, for start-up figures. The context and the offscreen part of the
    // load run side by side.
    struct Timings {
        double musicMs = 0;
        double contextMs = 0;  // the window or headless context, probe included
        double readMs = 0;     // reading the stream and its bitmaps and meshes, beside it
        double precalcMs = 0;  // the rest of the precalculation, after both
        double primeMs = 0;    // compiling what the show draws with (SessionOptions::prime)
        double openMs = 0;     // all of it, music included
    };
    const Timings& timings() const { return timings_; }

private:
    void startMusic();
    void openContext();
    void finishMusicCheck();
    // Primes the precalculated show's drawing with a twin, when asked and where the driver can;
    // progress is told through the hook.
    void prime(const GraphLoader& loader, const Hooks& hooks);

    // In the order they are made, so they go in reverse: the feed before the music it reads
    // and the graph it writes, the graph before the drawing context it drew with, and that
    // while the GL context is still there.
    SessionOptions options_;
    std::optional<MusicStream> music_;
    std::unique_ptr<MainWindow> window_;
    DrawingContext drawing_;
    std::unique_ptr<Graph> graph_;
    std::optional<AudioFeed> feed_;
    double lengthSeconds_ = 0;
    Timings timings_;
};

}  // namespace qf
