#include "source_watch.h"

#include <algorithm>
#include <exception>

#include "show_warnings.h"
#include "stream_source.h"

namespace qf::cli {

namespace fs = std::filesystem;

SourceWatch::SourceWatch(std::string path, const std::vector<fs::path>& files)
    : path_(std::move(path)) {
    for (const fs::path& file : files) stamps_.push_back(stampOf(file));
}

SourceWatch::Stamp SourceWatch::stampOf(const fs::path& path) {
    Stamp stamp;
    stamp.path = path;
    std::error_code error;
    stamp.time = fs::last_write_time(path, error);
    if (error) return stamp;
    stamp.size = fs::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

std::optional<ShowUpdate> SourceWatch::poll() {
    // Stamped before reading: a save that lands while the show is read is seen next time.
    std::vector<Stamp> now;
    for (const Stamp& stamp : stamps_) now.push_back(stampOf(stamp.path));
    if (now == stamps_) return std::nullopt;
    stamps_ = now;
    ShowUpdate update;
    try {
        StreamSource source = openStream(path_);
        // The source may name other PNGs now: those are watched from here on.
        for (const fs::path& file : source.files) {
            const bool known = std::any_of(stamps_.begin(), stamps_.end(),
                                           [&](const Stamp& s) { return s.path == file; });
            if (!known) stamps_.push_back(stampOf(file));
        }
        update.warnings = warningLines(source);
        update.stream = std::move(source.fileBytes);
    } catch (const std::exception& e) {
        update.error = e.what();
    }
    return update;
}

std::vector<std::string> SourceWatch::warningLines(const StreamSource& source) const {
    std::vector<std::string> lines;
    try {
        for (const authoring::ShowWarning& w : checkOpenedShow(source, musicSeconds_))
            lines.push_back(authoring::formatWarning(w));
    } catch (const std::exception&) {
        // A stream the checker cannot read is one the loader refuses, naming why.
    }
    return lines;
}

}  // namespace qf::cli
