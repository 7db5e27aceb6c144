#include "option_groups.h"

#include <cstdio>

#include "default_music.h"
#include "option_checks.h"
#include "playback/player_startup.h"
#include "shell_completion.h"
#include "stream_source.h"
#include "usage.h"

namespace qf::cli {

void addStreamArgument(CLI::App& command, std::string& stream) {
    offerFiles(command.add_option("STREAM", stream,
                                  "content stream or show source (.yaml), - for standard input; "
                                  "the embedded stream when left out"));
}

void addMusicOption(CLI::App& command, std::string& music) {
    // Looked up before the command line is read, and replaced by --music when it is given.
    music = defaultMusic();
    offerFiles(
        command.add_option("--music", music,
                           std::string("the soundtrack (MP3; default: ") + kDefaultMusicFile +
                               " in the current folder, else the one that comes with "
                               "quillfen)"),
        {".mp3", ".MP3"});
}

void addRangeOptions(CLI::App& command, RangeOptions& range, const std::string& fpsHelp) {
    command.add_option("--fps", range.fps, fpsHelp)->capture_default_str()->check(frameRate());
    command.add_option("--from", range.from, "first frame's time in seconds")
        ->capture_default_str()
        ->check(showTime());
    command
        .add_option("--to", range.to,
                    "end time in seconds (default: the end of the show or the music)")
        ->check(showTime());
}

void RangeOptions::check(const char* job) const {
    if (!to) return;
    if (!(*to > from))
        throw UsageError("--to " + std::to_string(*to) + ": must be after --from " +
                         std::to_string(from));
    if (FrameRange::between(from, *to, fps).count() < 1)
        throw UsageError(std::string("nothing to ") + job + " between --from and --to");
}

FrameRange RangeOptions::frames(double showEnd, const std::string& music, const char* job) const {
    refusePastTheEnd("--from", from, showEnd, music);
    if (to) refusePastTheEnd("--to", *to, showEnd, music);
    const FrameRange range = FrameRange::between(from, to.value_or(showEnd), fps);
    if (range.count() < 1)
        throw CommandError(std::string("nothing to ") + job + " between --from and --to");
    return range;
}

void refusePastTheEnd(const std::string& option, double t, double showEnd,
                      const std::string& music) {
    if (t <= showEnd + 1e-9) return;
    char message[160];
    std::snprintf(message, sizeof message, " %g: the show ends at %.3f s, where ", t, showEnd);
    throw CommandError(option + message + music + " ends");
}

}  // namespace qf::cli
