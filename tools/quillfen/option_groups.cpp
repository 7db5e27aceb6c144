#include "option_groups.h"

#include "default_music.h"
#include "option_checks.h"
#include "playback/player_startup.h"

namespace qf::cli {

void addStreamArgument(CLI::App& command, std::string& stream) {
    command
        .add_option("STREAM", stream,
                    "content stream or show source (.yaml); the embedded stream when left out")
        ->check(CLI::ExistingFile);
}

void addMusicOption(CLI::App& command, std::string& music) {
    // Looked up before the command line is read, and replaced by --music when it is given.
    music = defaultMusic();
    command.add_option("--music", music,
                       std::string("the soundtrack (MP3; default: ") + kDefaultMusicFile +
                           " in the current folder, else the one that comes with quillfen)");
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

}  // namespace qf::cli
