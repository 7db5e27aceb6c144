#pragma once

// play --watch: notices when a show's files (the stream or source, the PNGs a source names)
// change on disk, by their modification times and sizes, and reads the show again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playback/player_startup.h"
#include "stream_source.h"

namespace qf::cli {

class SourceWatch {
public:
    // files: what reading the show read last time (StreamSource::files), path first.
    SourceWatch(std::string path, const std::vector<std::filesystem::path>& files);

    // Nothing while no file changed since the last look; otherwise the show read again (a
    // source compiled) with what `check` says of it, or the reason it could not be read (the
    // compiler's file:line:column: message). A file that is missing counts as changed once, and
    // again when it is back.
    std::optional<ShowUpdate> poll();
    // The music's length, once the player has it: the checks then name clips that start after
    // the music has ended.
    void setMusicSeconds(double seconds) { musicSeconds_ = seconds; }
    // The checker's warnings about the show, each as `check` prints it.
    std::vector<std::string> warningLines(const StreamSource& source) const;

private:
    struct Stamp {
        std::filesystem::path path;
        bool exists = false;
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& path);

    std::string path_;
    std::vector<Stamp> stamps_;
    std::optional<double> musicSeconds_;
};

}  // namespace qf::cli
