#pragma once

#include <memory>

#include "core/graph.h"
#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "stream_source.h"

namespace qf::cli {

// Loads a stream for a command, turning a stream fault into a CommandError that names the
// stream, the byte offset and the reason.
inline std::unique_ptr<Graph> loadStream(const StreamSource& source, bool precalculate,
                                         const DisplaySettings& settings = DisplaySettings{}) {
    try {
        GraphLoader loader(source.bytes, settings);
        if (precalculate)
            loader.load();
        else
            loader.readStream();
        return loader.release();
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
}

}  // namespace qf::cli
