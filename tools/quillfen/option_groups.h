#pragma once

// Options that several commands take, each declared once: the stream to work on, the music with
// its default, and the range of frames of a render or a benchmark. (The display options are in
// display_options.h.)

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "frame_range.h"
#include "playback/show_session.h"
#include "stream_source.h"

namespace qf::cli {

// STREAM: a content stream or a show source; left out, the embedded stream.
void addStreamArgument(CLI::App& command, std::string& stream);

// --music FILE. Without it, the default music (default_music.h).
void addMusicOption(CLI::App& command, std::string& music);

// Where a show ends, as times are checked against it once the show is read.
struct ShowEnd {
    double length = 0;   // the show's own, seconds
    double seconds = 0;  // where it ends: its length, or the music's end when that comes first
    std::string music;   // the music's file, named when it ends first
};
// A show opened with `music` (the file; the session may have opened none).
ShowEnd showEndOf(ShowSession& session, const std::string& music);
// A show read without music.
ShowEnd showEndOf(const Graph& show);
// The show's own length, its stream read without computing it (milliseconds): times past it are
// refused before the long opening, and checked against the music once that is open.
ShowEnd lengthOf(const StreamSource& source);

// Throws naming the option when time t lies past the end: past the show's length a UsageError
// ("--to 30: give a time from 0 to 24.5, the show's length"), past the music's end, when that
// comes first, a CommandError naming the music.
void refusePastTheEnd(const std::string& option, double t, const ShowEnd& end);

// --fps, --from and --to: frames at a fixed rate over a stretch of the show.
struct RangeOptions {
    int32_t fps = 60;
    double from = 0.0;
    std::optional<double> to;  // default: the end of the show or of the music

    // Before anything is loaded: --to after --from, with a whole frame between them. job says
    // what the frames are for ("render", "measure").
    void check(const char* job) const;
    // The frames asked for, to --to or else the show's end. Throws naming --from or --to when
    // it lies past the end, and when no whole frame fits.
    FrameRange frames(const ShowEnd& end, const char* job) const;
};
void addRangeOptions(CLI::App& command, RangeOptions& range, const std::string& fpsHelp);

}  // namespace qf::cli
