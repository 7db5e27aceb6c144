#pragma once

// Options that several commands take, each declared once: the stream to work on, the music with
// its default, and the range of frames of a render or a benchmark. (The display options are in
// display_options.h.)

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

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
};
void addRangeOptions(CLI::App& command, RangeOptions& range, const std::string& fpsHelp);

}  // namespace qf::cli
