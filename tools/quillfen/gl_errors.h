#pragma once

// GL errors of what render, eval, bench and the contact sheet draw: a driver that ran out of
// memory or met a frame-buffer it cannot draw into leaves a blank or partial picture, which must
// not pass as a result. The show's own calls raise none (drawing skips values GL would refuse),
// so every error counts.

#include <optional>
#include <string>

#include "core/graph.h"
#include "platform/gl_errors.h"
#include "stream_source.h"

namespace qf::cli {

// Throws CommandError for the first GL error since the last check, naming the node of graph
// that was drawing when it was raised. `when` says what was drawn.
inline void throwOnGlErrors(const std::string& when, const Graph* graph = nullptr) {
    const std::optional<GlErrorRecord> error = glErrorLog().take();
    if (!error) return;
    const std::string where =
        error->drawer && graph ? graph->describe(error->drawer) + " in " + when : when;
    throw CommandError("the GL driver reported " + describeGlError(*error) + " while drawing " +
                       where + "; the picture would be blank or partial");
}

}  // namespace qf::cli
