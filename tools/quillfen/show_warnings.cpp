/*
 * Runs the show checker on an opened show and turns its warnings into text lines, JSON or an exit
 * code. checkOpenedShow produces the list, and musicSeconds can supply the length it takes as its
 * second argument. The printing, JSON and exit functions just read that list, so one check can
 * serve several outputs.
 */
#include "show_warnings.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/stream_reader.h"
#include "playback/music_stream.h"
#include "usage.h"

namespace qf::cli {

std::vector<authoring::ShowWarning> checkOpenedShow(const StreamSource& source,
                                                    std::optional<double> musicSeconds) {
    authoring::CheckOptions options;
    options.streamLabel = source.label;
    options.musicSeconds = musicSeconds;
    try {
        // The pointer is null for a stream; a show source's map stays owned by source.
        return authoring::checkShow(source.bytes, options,
                                    source.sourceMap ? &*source.sourceMap : nullptr);
    } catch (const StreamError& e) {
        // Puts the show's label before the reader's message; exceptions of other types pass
        // through unchanged.
        throw CommandError(source.label + ": " + e.what());
    }
}

double musicSeconds(const std::filesystem::path& music) {
    // Only the first frame is decoded: the length is counted from the file's headers.
    const MusicStream stream = MusicStream::decodeInBackground(music, {}, 0.0);
    return stream.lengthSeconds();
}

void printWarnings(const std::vector<authoring::ShowWarning>& warnings, std::FILE* out) {
    for (const authoring::ShowWarning& w : warnings)
        std::fprintf(out, "%s\n", authoring::formatWarning(w).c_str());
}

std::string warningsJson(const std::vector<authoring::ShowWarning>& warnings) {
    nlohmann::json list = nlohmann::json::array();
    for (const authoring::ShowWarning& w : warnings) {
        nlohmann::json entry = {{"file", w.file}};
        // A warning without a source position gets no line or column key, rather than zeros.
        if (w.line > 0) {
            entry["line"] = w.line;
            entry["column"] = w.column;
        }
        entry["offset"] = w.offset;
        entry["item"] = w.item;
        entry["loading"] = w.loading;
        entry["node"] = w.node;
        entry["class"] = w.nodeClass;
        entry["field"] = w.field;
        entry["message"] = w.message;
        list.push_back(std::move(entry));
    }
    // nlohmann::json sorts object keys, so the text lists them alphabetically, not in the order
    // set above.
    return list.dump(2);
}

int strictExit(const std::vector<authoring::ShowWarning>& warnings) {
    if (warnings.empty()) return 0;
    std::fprintf(stderr, "quillfen: error: %zu %s, which --strict makes errors\n", warnings.size(),
                 warnings.size() == 1 ? "warning" : "warnings");
    return kFailureExit;
}

}  // namespace qf::cli
