#pragma once

// play --watch: notices when a show's files (the stream or source, the PNGs a source names)
// change on disk, by their modification times and sizes, and reads the show again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playback/player_startup.h"

namespace qf::cli {

class SourceWatch {
public:
    // files: what reading the show read last time (StreamSource::files), path first.
    SourceWatch(std::string path, const std::vector<std::filesystem::path>& files);

    // Nothing while no file changed since the last look; otherwise the show read again (a
    // source compiled) or the reason it could not be (the compiler's file:line:column: message).
    // A file that is missing counts as changed once, and again when it is back.
    std::optional<ShowUpdate> poll();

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
};

}  // namespace qf::cli
