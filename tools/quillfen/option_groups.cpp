/*
 * Declares the options that commands share and checks times against a show's end. Times are judged
 * in stages: RangeOptions::check needs only the command line, while frames needs a ShowEnd, which
 * comes from an open session, a loaded graph or a quick read of the stream. Both time checks in
 * frames go through refusePastTheEnd, which picks the error by whether the music cuts the show
 * short.
 */
#include "option_groups.h"

#include <cstdio>

#include "default_music.h"
#include "loaded_stream.h"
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
    // capture_default_str takes the help text's default from the field as it is now, so a command
    // that wants another default must set it before calling this.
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
    // Without --to the range ends with the show, whose length is not known yet; frames covers that
    // case.
    if (!to) return;
    // Equal times are refused as well, since the range would be empty.
    if (!(*to > from))
        throw UsageError("--to " + std::to_string(*to) + ": must be after --from " +
                         std::to_string(from));
    if (FrameRange::between(from, *to, fps).count() < 1)
        throw UsageError(std::string("nothing to ") + job + " between --from and --to");
}

namespace {

// Seconds to the millisecond, without trailing zeros: 24.5, 161.4, 3.
std::string secondsText(double seconds) {
    char text[32];
    // Three decimals are always printed, so the trimming below cannot eat the zeros of a whole
    // number: 24.500 becomes 24.5, and 100.000 becomes "100." and then 100.
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

FrameRange RangeOptions::frames(const ShowEnd& end, const char* job) const {
    // Both ends are checked before the range is built, so a time past the end is blamed on its
    // option and not reported as an empty range.
    refusePastTheEnd("--from", from, end);
    if (to) refusePastTheEnd("--to", *to, end);
    const FrameRange range = FrameRange::between(from, to.value_or(end.seconds), fps);
    if (range.count() >= 1) return range;
    if (to) throw CommandError(std::string("nothing to ") + job + " between --from and --to");
    throw CommandError(std::string("nothing to ") + job + " between --from " + secondsText(from) +
                       " and the show's end at " + secondsText(end.seconds) + " s");
}

ShowEnd showEndOf(ShowSession& session, const std::string& music) {
    return {session.lengthSeconds(), session.endSeconds(), music};
}

// With no music, the end equals the length, so refusePastTheEnd will answer with a UsageError.
ShowEnd showEndOf(const Graph& show) {
    return {show.lengthSeconds(), show.lengthSeconds(), {}};
}

ShowEnd lengthOf(const StreamSource& source) {
    // The graph is a temporary that is gone after this statement; the ShowEnd keeps only plain
    // numbers from it.
    return showEndOf(*loadStream(source, /*precalculate=*/false));
}

void refusePastTheEnd(const std::string& option, double t, const ShowEnd& end) {
    // The small slack lets a time typed as the exact end pass when the computed end falls short of
    // it by a rounding error.
    if (t <= end.seconds + 1e-9) return;
    char given[32];
    std::snprintf(given, sizeof given, " %g: ", t);
    // With a length of 30 and music ending at 24.5, --to 27 is told that the show ends at 24.5 s
    // with that music. A time past 30 gets the same answer, as only the end is compared.
    if (end.seconds < end.length)
        throw CommandError(option + given + "the show ends at " + secondsText(end.seconds) +
                           " s, where " + end.music + " ends");
    throw UsageError(option + given + "give a time from 0 to " + secondsText(end.length) +
                     ", the show's length");
}

}  // namespace qf::cli
