#pragma once

// GL errors, each taken as it is raised and blamed on the operator drawing then. GL keeps one
// error flag until it is read, so a flag read only at the end of a frame hides every error
// after the first and cannot say which draw raised it. Here the driver's debug output
// (GL_KHR_debug, synchronous) reports each error at the call that raises it, where the context
// offers it; otherwise, and in the debug mode, the flag is read as every GlDrawer begins and
// ends. The log keeps the first error since it was last taken.
//
// There is one log, as there is one entry-point table: a process draws into one GL context at a
// time, and GL's error flag belongs to that context. Main thread only, like all drawing.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/gl_api.h"

namespace qf {

class Operator;

// The driver failed at something drawing cannot go on from: it could not make a target (out of
// memory). The message names the node and the error.
class GlDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first GL error of a stretch of drawing.
struct GlErrorRecord {
    GLenum error = GL_NO_ERROR;        // as glGetError gives it; GL_NO_ERROR when it was lost
    const Operator* drawer = nullptr;  // what was drawing when it was raised, if anything
    std::string driverMessage;         // the driver's words, when its debug output gave some
};

class GlErrorLog {
public:
    // Starts over on the context just made current: the flag read and dropped, nothing logged,
    // and the driver's debug output on (errors only) where the context offers it.
    void attach();
    // The debug mode: the flag is read as every GlDrawer begins and ends, debug output or not.
    void setReadEachDraw(bool on) { readEachDraw_ = on; }
    bool readsEachDraw() const { return readEachDraw_ || !debugOutput_; }

    const Operator* drawer() const { return drawer_; }
    // Who draws from now on; returns who drew before.
    const Operator* setDrawer(const Operator* drawer) {
        const Operator* before = drawer_;
        drawer_ = drawer;
        return before;
    }
    // Reads GL's flag until it is clear, logging what it holds against the current drawer;
    // returns the first error it held, or GL_NO_ERROR.
    GLenum readFlag();
    // Reads the flag, then hands over the first error logged since the last take.
    std::optional<GlErrorRecord> take();

    // For the driver's debug output: an error raised just now, in the driver's words.
    void raised(const char* message);

private:
    void logFlag(GLenum error);

    std::optional<GlErrorRecord> first_;
    const Operator* drawer_ = nullptr;
    bool debugOutput_ = false;
    bool readEachDraw_ = false;
};

GlErrorLog& glErrorLog();

// While it lives, GL errors are blamed on op. Drawers nest; the innermost one is blamed.
class GlDrawer {
public:
    explicit GlDrawer(const Operator& op) {
        GlErrorLog& log = glErrorLog();
        // What is pending was raised by the drawer outside.
        if (log.readsEachDraw()) log.readFlag();
        outer_ = log.setDrawer(&op);
    }
    ~GlDrawer() {
        GlErrorLog& log = glErrorLog();
        if (log.readsEachDraw()) log.readFlag();
        log.setDrawer(outer_);
    }
    GlDrawer(const GlDrawer&) = delete;
    GlDrawer& operator=(const GlDrawer&) = delete;

private:
    const Operator* outer_;
};

// "GL_OUT_OF_MEMORY" and the like; "an unknown GL error" for another value.
const char* glErrorName(GLenum error);
// The error with its code and the driver's words: "GL_INVALID_ENUM (0x0500): GL_INVALID_ENUM
// in glAlphaFunc(func)".
std::string describeGlError(const GlErrorRecord& record);

}  // namespace qf
