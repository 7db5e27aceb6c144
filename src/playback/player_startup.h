#pragma once

// The program as a viewer runs it: checks, the set-up dialog, the window, loading behind the
// loading screen, the music, and the frame loop to the end of the show.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "playback/frame_loop.h"

namespace qf {

// The soundtrack, looked for in the current folder unless the viewer names another.
inline constexpr const char* kDefaultMusicFile = "kel_gigo.mp3";

// A new version of the show, read again because its files changed on disk.
struct ShowUpdate {
    std::vector<uint8_t> stream;
    std::string error;  // when not empty, why there is no stream (file:line:column: message)
};

struct PlayerOptions {
    std::span<const uint8_t> stream;  // must outlive the run
    std::string streamLabel = "embedded stream";
    // The choices; the set-up dialog overwrites them when it runs.
    DisplaySettings settings;
    bool showSetupDialog = false;
    // Draw into a headless pbuffer instead of a window (no display needed).
    bool headless = false;
    std::filesystem::path music = kDefaultMusicFile;
    bool audio = true;  // false: a steady clock stands in for the audio device
    int64_t endMs = kDemoEndMs;
    double fromSeconds = 0;  // where in the music the show starts
    // Print frame-time statistics on stdout when the show ends (also by Escape).
    bool stats = false;
    // Samples of the window's own drawing area (kAutoScreenSamples: the driver decides).
    int32_t screenSamples = -1;
    // Where start-up failures and notes go as text; the program marks them as its own. Unset,
    // they go to stderr as they are.
    std::function<void(const std::string&)> report;
    // Live reload: asked about every kReloadPollSeconds while the show plays, answers a new
    // version of the show when its files changed. A good one is swapped in at the current music
    // position ("reloaded LABEL" is reported); a faulty one is reported and shown as a banner,
    // and the last good show plays on.
    std::function<std::optional<ShowUpdate>()> pollShow;
};

inline constexpr double kReloadPollSeconds = 0.25;

// Runs the whole show and returns the exit code: 0 after the show or when the user chose
// "exit", 1 after a start-up failure (reported through options.report, and in a message box
// when a window could be shown). Escape or closing the window ends the process at once with exit
// code 0. In a window, the keys of Transport move through the show and H shows its figures.
int runPlayer(const PlayerOptions& options);

// Whether the processor has SSE and SSE2.
bool processorSupported();

}  // namespace qf
