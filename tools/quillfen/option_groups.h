#pragma once

// Options that several commands take, each declared once: the stream to work on, the music with
// its default, and the range of frames of a render or a benchmark. (The display options are in
// display_options.h.)

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "frame_range.h"

namespace qf::cli {

// STREAM: a content stream or a show source; left out, the embedded stream.
void addStreamArgument(CLI::App& command, std::string& stream);

// --music FILE. Without it, the default music (default_music.h).
void addMusicOption(CLI::App& command, std::string& music);

// --fps, --from and --to: frames at a fixed rate over a stretch of the show.
struct RangeOptions {
    int32_t fps = 60;
    double from = 0.0;
    std::optional<double> to;  // default: the end of the show or of the music

    // Before anything is loaded: --to after --from, with a whole frame between them. job says
    // what the frames are for ("render", "measure").
    void check(const char* job) const;
    // The frames asked for, to --to or else the show's end (showEnd: the music's end when that
    // comes first; music names it in the message). Throws naming --from or --to when it lies past
    // the end, and when no whole frame fits.
    FrameRange frames(double showEnd, const std::string& music, const char* job) const;
};
void addRangeOptions(CLI::App& command, RangeOptions& range, const std::string& fpsHelp);

// Throws naming the option when time t lies past showEnd, where the music ends.
void refusePastTheEnd(const std::string& option, double t, double showEnd,
                      const std::string& music);

}  // namespace qf::cli
