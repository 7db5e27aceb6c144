#pragma once

// The program as a viewer runs it: checks, the set-up dialog, the window, loading behind the
// loading screen, the music, and the frame loop to the end of the show.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "playback/frame_loop.h"
#include "playback/show_session.h"

namespace qf {

class AudioCapture;
class AudioFeed;
class LoadingScreen;
class PlayerOverlay;
class Transport;
struct ShowInPlay;

// The soundtrack, looked for in the current folder unless the viewer names another.
inline constexpr const char* kDefaultMusicFile = "kel_gigo.mp3";

// A new version of the show, read again because its files changed on disk.
struct ShowUpdate {
    std::vector<uint8_t> stream;
    std::string error;  // when not empty, why there is no stream (file:line:column: message)
    // The checker's warnings about the new show, one line each, reported after it is swapped in.
    std::vector<std::string> warnings;
};

// The show in play as what changes it between frames sees it (a remote control).
struct LiveShow {
    Graph& graph;
    std::span<const uint8_t> stream;  // what the graph was loaded from
    int64_t version = 0;              // counts the shows swapped in: another one, another graph
    Transport& transport;
};

struct PlayerOptions {
    // How the show opens, as every command opens one: the stream (it must outlive the run) and
    // its label, the display settings (the set-up dialog's starting choices, which it
    // overwrites when it runs), the music, the surface (a window, or headless: no display
    // needed) and the window's samples. Unlike a session's, these start with music and a
    // window.
    SessionOptions session;
    bool showSetupDialog = false;
    bool audio = true;       // false: a steady clock stands in for the audio device
    double fromSeconds = 0;  // where in the music the show starts
    // Where it ends; none: at the show's end (its length, or the music's when that is shorter).
    std::optional<double> untilSeconds;
    // Once the show is open, before its first frame: the caller checks its times against the
    // show's end there. What it throws ends the run and reaches the caller of run().
    std::function<void(ShowSession&)> showOpened;
    // Print frame-time statistics on stdout when the show ends (also by Escape).
    bool stats = false;
    // Where start-up failures and notes go as text; the program marks them as its own. Unset,
    // they go to stderr as they are.
    std::function<void(const std::string&)> report;
    // Live reload: asked about every kReloadPollSeconds while the show plays, answers a new
    // version of the show when its files changed. A good one is swapped in at the current music
    // position ("reloaded LABEL" is reported, then its warnings); a faulty one is reported and
    // shown as a banner, and the last good show plays on.
    std::function<std::optional<ShowUpdate>()> pollShow;
    // Live sound in the place of the music (audio_capture.h): a capture device's name, empty
    // for the default one. Give the session no music: the show then runs on a steady clock.
    std::optional<std::string> audioInput;
    // Called between frames, after the keys and any reload, before the position is read: a
    // remote control moves the transport and changes the show's values there.
    std::function<void(LiveShow&)> betweenFrames;

    PlayerOptions() {
        session.music = kDefaultMusicFile;
        session.surface = SessionOptions::Surface::Window;
        session.prime = true;
    }
};

inline constexpr double kReloadPollSeconds = 0.25;

// One run of the player. Its steps: open (the processor check, the set-up dialog, the session
// behind the loading screen), play (the clock, the keys and the frame loop, with reloads between
// frames) and, with statistics asked for, report.
class Player {
public:
    explicit Player(PlayerOptions options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Runs the whole show and returns the exit code: 0 after the show or when the user chose
    // "exit", 1 after a start-up failure (reported through options.report, and in a message
    // box when a window could be shown). Escape or closing the window ends the process at once
    // with exit code 0 (after the statistics, when asked for). In a window, the keys of
    // Transport move through the show and H shows its figures.
    int run();

private:
    class Statistics;

    // Everything before the first frame; the exit code when the run ends there.
    std::optional<int> open();
    void openSession();
    int play();
    // Between frames: asks pollShow, at most every kReloadPollSeconds, and swaps a good new
    // show in.
    void reload(ShowInPlay& show);
    // Between frames, after any reload: the remote control, then the live sound.
    void changeLive(Transport& transport);
    std::optional<std::string> swapIn(std::vector<uint8_t> stream, ShowInPlay& show);
    void report() const;
    // Where a show ends in play: --until, else its own end.
    int64_t endMsOf(const Graph& show);

    void note(const std::string& message) const;
    // Reports a failure, in a message box too where a window could show one; returns 1.
    int fail(const std::string& message, bool messageBox) const;
    bool messageBoxes() const;

    PlayerOptions options_;
    std::optional<ShowSession> session_;
    std::unique_ptr<LoadingScreen> loadingScreen_;
    // The show in play. A reload swaps graph and feed between frames; the stream bytes a
    // reloaded graph came from are kept with it. Declared after the session, so they go before
    // its context.
    std::vector<uint8_t> reloadedBytes_;
    std::unique_ptr<Graph> graph_;
    std::unique_ptr<AudioFeed> feed_;
    std::unique_ptr<PlayerOverlay> overlay_;
    std::unique_ptr<Statistics> statistics_;
    std::unique_ptr<AudioCapture> capture_;
    int64_t showVersion_ = 0;
    std::chrono::steady_clock::time_point lastPoll_;
};

// Player(options).run().
int runPlayer(const PlayerOptions& options);

// Whether the processor has SSE and SSE2.
bool processorSupported();

}  // namespace qf
