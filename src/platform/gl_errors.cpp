/*
 * Keeps the first GL error between two takes, together with the operator drawing at the time. An
 * error can arrive twice: the driver's callback brings its words without a code, and the error
 * flag brings the code without words; logFlag joins the two in one record. attach() comes first on
 * a new context, after the entry points are loaded, and settles whether the callback can be relied
 * on.
 */
#include "platform/gl_errors.h"

#include <cstdio>

namespace qf {

namespace {

constexpr GLenum kErrors[] = {GL_INVALID_ENUM,
                              GL_INVALID_VALUE,
                              GL_INVALID_OPERATION,
                              GL_STACK_OVERFLOW,
                              GL_STACK_UNDERFLOW,
                              GL_OUT_OF_MEMORY,
                              GL_INVALID_FRAMEBUFFER_OPERATION};

// Calls stay synchronous, so the operator drawing when the callback runs raised the error.
void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                               const void* log) {
    // The pointer is the log that attach() registered; GL passes it back as const, though the log
    // itself is not.
    if (type == GL_DEBUG_TYPE_ERROR)
        static_cast<GlErrorLog*>(const_cast<void*>(log))->raised(message);
}

// The error a driver's message names, for a record whose flag someone else read.
GLenum errorNamedIn(const std::string& message) {
    for (GLenum error : kErrors)
        if (message.find(glErrorName(error)) != std::string::npos) return error;
    return GL_NO_ERROR;
}

}  // namespace

GlErrorLog& glErrorLog() {
    static GlErrorLog log;
    return log;
}

void GlErrorLog::attach() {
    debugOutput_ = false;
    drawer_ = nullptr;
    // A leftover error is logged here and dropped by the reset below; in the other order it would
    // stay as the new context's first error.
    readFlag();
    first_.reset();
    if (!gl.DebugMessageCallback || !gl.DebugMessageControl) return;
    // Later settings override earlier ones, so everything is silenced before errors are let
    // through.
    gl.DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    gl.DebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    gl.DebugMessageCallback(onDebugMessage, this);
    gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    gl.Enable(GL_DEBUG_OUTPUT);
    // If any call above failed, this stays false and readsEachDraw() keeps the flag being read
    // around each drawer.
    debugOutput_ = gl.GetError() == GL_NO_ERROR;
}

GLenum GlErrorLog::readFlag() {
    GLenum first = GL_NO_ERROR;
    // Each kind is recorded once; a driver that keeps answering is cut off.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = error;
        logFlag(error);
    }
    // This may differ from the logged error: with GL_INVALID_ENUM already held, a new
    // GL_INVALID_VALUE is returned but not logged.
    return first;
}

void GlErrorLog::logFlag(GLenum error) {
    if (!first_) {
        first_ = GlErrorRecord{error, drawer_, {}};
    } else if (first_->error == GL_NO_ERROR) {
        // The debug output told of it first; the flag gives its code.
        first_->error = error;
    }
}

// The code stays GL_NO_ERROR until readFlag supplies it. A null message becomes empty text, since
// a std::string cannot be built from null.
void GlErrorLog::raised(const char* message) {
    if (first_) return;
    first_ = GlErrorRecord{GL_NO_ERROR, drawer_, message ? message : ""};
}

std::optional<GlErrorRecord> GlErrorLog::take() {
    readFlag();
    std::optional<GlErrorRecord> taken = std::move(first_);
    // A moved-from optional still holds a value, so without the reset the next take would return a
    // hollow record.
    first_.reset();
    if (taken && taken->error == GL_NO_ERROR) taken->error = errorNamedIn(taken->driverMessage);
    return taken;
}

const char* glErrorName(GLenum error) {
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

std::string describeGlError(const GlErrorRecord& record) {
    char code[16];
    std::snprintf(code, sizeof code, " (0x%04X)", record.error);
    std::string text = glErrorName(record.error);
    // A lost code is left out, since 0x0000 would read as no error.
    if (record.error != GL_NO_ERROR) text += code;
    if (!record.driverMessage.empty()) text += ": " + record.driverMessage;
    return text;
}

}  // namespace qf
