/*
 * Turns a stream and display options into session options, opens the session, and words failures
 * in terms of the command-line options behind them. The memory estimate needs only the options, so
 * it can be made before a session exists; it sets the surface and the frames held against what the
 * system reports as available. Memory that runs out later all the same has its own error, for a
 * caller to raise when an allocation fails.
 */
#include "session_options.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace qf::cli {

SessionOptions sessionOptions(const StreamSource& source, const DisplayOptions& display,
                              std::optional<std::filesystem::path> music,
                              SessionOptions::Surface surface) {
    SessionOptions options;
    options.stream = source.bytes;
    options.streamLabel = source.label;
    options.settings = display.settings();
    if (surface == SessionOptions::Surface::Headless) options.settings.fullScreen = false;
    options.screenSamples = display.screenSamples();
    options.music = std::move(music);
    options.surface = surface;
    return options;
}

void openSession(ShowSession& session, const ShowSession::Hooks& hooks) {
    try {
        session.open(hooks);
    } catch (const SessionError& e) {
        // Only a context that cannot be made is put down to the size; errors of other steps go on
        // unchanged.
        if (e.step() != SessionError::Step::Context) throw;
        const DisplaySettings& s = session.settings();
        throw CommandError("--size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                           ": " + e.what());
    }
}

namespace {

// What the process can have: MemAvailable of /proc/meminfo (what can be had without swapping;
// the whole memory when the kernel does not say), or less under a limit of its address space.
uint64_t availableBytes() {
    // All physical memory, which stands if the file cannot be read or lacks the key. Both factors
    // are widened first, so the product is taken in 64 bits.
    uint64_t available = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                         static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:") {
            available = kib * 1024;
            break;
        }
        // Drops the unit after the number. Left in place, "kB" would be read as the next key and
        // the number after it would fail to parse, ending the loop early.
        meminfo.ignore(64, '\n');
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = std::min<uint64_t>(available, limit.rlim_cur);
    return available;
}

std::string gib(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / double(uint64_t{1} << 30));
    return text;
}

std::string sizeOption(const DisplaySettings& s) {
    return "--size " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

}  // namespace

void refuseFramesBeyondMemory(const SessionOptions& options, int64_t framesHeld) {
    const DisplaySettings& s = options.settings;
    const double frame = double(s.width) * double(s.height) * 4;
    // The surface: colour and depth, each sample (none asked: the driver decides, one on a
    // software rasteriser).
    const double surface = frame * 2 * std::max(1, options.screenSamples);
    // At 1920x1080 a frame is 8294400 bytes; with 4 samples the surface counts as 8 frames, and 5
    // held frames make 13, or 107827200 bytes.
    const double needed = surface + frame * double(framesHeld);
    const double available = double(availableBytes());
    if (needed <= available) return;
    throw CommandError(sizeOption(s) + ": drawing needs " + gib(needed) + " (the surface and " +
                       std::to_string(framesHeld) + " frames in flight, " + gib(frame) +
                       " each), more than the " + gib(available) +
                       " free here; give a smaller --size");
}

void throwOutOfMemory(const DisplaySettings& s) {
    throw CommandError(sizeOption(s) + " --quality " + qualityName(s.quality) + " --samples " +
                       std::to_string(s.samples) +
                       ": out of memory while the show opened or drew; give a smaller --size, "
                       "--quality or --samples");
}

}  // namespace qf::cli
