#pragma once

// GL errors at the end of a frame that render and eval draw: a driver that ran out of memory or
// met a size it cannot draw leaves a blank picture, which must not pass as a result.

#include <cstdio>
#include <string>

#include "platform/gl_api.h"
#include "stream_source.h"

namespace qf::cli {

inline const char* glErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default:
            return "an unknown GL error";
    }
}

// Throws CommandError when the driver ran out of memory or could not draw into a frame-buffer:
// the picture is then blank or partial. Other errors are read and let go (unless every error
// counts: after the tool's own calls, such as reading a picture back): a stream passes its GL
// enumerants and values unchanged, so a show may carry some that GL refuses (the sample show's
// default alpha function is 0), and the player draws on past them too. `when` says what was
// drawn.
inline void throwOnGlErrors(const std::string& when, bool everyErrorCounts = false) {
    std::string errors;
    // Each kind is recorded once; a driver that keeps answering is cut off.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        if (!everyErrorCounts && error != GL_OUT_OF_MEMORY &&
            error != GL_INVALID_FRAMEBUFFER_OPERATION)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s (0x%04X)", glErrorName(error), error);
        errors += (errors.empty() ? "" : ", ") + std::string(text);
    }
    if (!errors.empty())
        throw CommandError("the GL driver reported " + errors + " while drawing " + when +
                           "; the picture would be blank or partial");
}

}  // namespace qf::cli
