/*
 * Counts and optionally times GL work by swapping entries of the shared table for wrappers that do
 * their bookkeeping and then call the saved originals. The wrappers are plain functions, so
 * everything they share sits in one file-wide state, which is why just one counter may be active.
 * Its constructor resets that state and installs the wrappers; its destructor puts the saved table
 * back. Timing brackets a call with glFinish and sums the milliseconds by kind, program and
 * viewport size.
 */
#include "platform/gl_stats.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/gl_api.h"

namespace qf {

namespace {

struct CounterState {
    bool active = false;
    GlApi saved;
    GlCounts counts;
    // Learned from binds made while counting; until the first one it is taken to be 0.
    GLuint drawFramebuffer = 0;
    // The frame buffer the last draw went to; no frame buffer has this name.
    GLuint lastDrawn = ~GLuint{0};
    GLuint program = 0;
    bool timing = false;
    std::map<std::tuple<std::string, GLuint, int32_t, int32_t>, DrawCost> costs;
};

CounterState state;

// A pass begins when a draw goes to another frame buffer than the draw before it; binding alone
// counts nothing. Draws into 0, 0, 5 and 0 make four draws and three passes.
void noteDraw() {
    ++state.counts.draws;
    if (state.drawFramebuffer != state.lastDrawn) {
        ++state.counts.passes;
        state.lastDrawn = state.drawFramebuffer;
    }
}

// A timed call in flight: GL had finished everything before it when it started.
struct TimedCall {
    std::string kind;
    GLuint program = 0;
    GLint viewport[4] = {};
    std::chrono::steady_clock::time_point start;
};
// One slot is enough because timed calls do not nest.
TimedCall pending;

void startTiming(const char* kind) {
    pending.kind = kind;
    // Clears and blits are booked under program 0, so they do not split up by whichever program
    // happens to be in use.
    pending.program = pending.kind == "draw" ? state.program : 0;
    state.saved.GetIntegerv(GL_VIEWPORT, pending.viewport);
    // Drains earlier work so that it is not charged to this call; the viewport query comes first
    // to stay outside the measured time.
    state.saved.Finish();
    pending.start = std::chrono::steady_clock::now();
}

void stopTiming() {
    // GL may return before the work is done, so the clock is read only once it has finished.
    state.saved.Finish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pending.start)
            .count();
    const int32_t w = pending.viewport[2], h = pending.viewport[3];
    // The first call with a key creates a zeroed entry; later ones rewrite the same labels and add
    // to calls and ms.
    DrawCost& cost = state.costs[{pending.kind, pending.program, w, h}];
    cost.kind = pending.kind;
    cost.program = pending.program;
    cost.width = w;
    cost.height = h;
    ++cost.calls;
    cost.ms += ms;
}

// Runs one call; when timing, books its time under its kind, program and viewport size.
template <class Call>
void timed(const char* kind, Call&& call) {
    if (!state.timing) {
        call();
        return;
    }
    startTiming(kind);
    call();
    stopTiming();
}

int64_t bytesPerPixel(GLenum format, GLenum type) {
    int64_t channels = 4;
    switch (format) {
        case GL_RGB:
        case GL_BGR:
            channels = 3;
            break;
        case GL_LUMINANCE_ALPHA:
            channels = 2;
            break;
        case GL_RED:
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_DEPTH_COMPONENT:
            channels = 1;
            break;
        default:
            break;
    }
    // Floats take four bytes a channel, so GL_RGB comes to 12; other types are counted as one byte
    // a channel, and formats not listed above as four channels.
    return type == GL_FLOAT ? channels * 4 : channels;
}

void APIENTRY countBindFramebuffer(GLenum target, GLuint framebuffer) {
    // A bind for reading only leaves the draw destination alone, so it must not start a new pass.
    if (target == GL_FRAMEBUFFER_EXT || target == GL_DRAW_FRAMEBUFFER_EXT)
        state.drawFramebuffer = framebuffer;
    state.saved.BindFramebufferEXT(target, framebuffer);
}

void APIENTRY countUseProgram(GLuint program) {
    state.program = program;
    state.saved.UseProgram(program);
}

void APIENTRY countClear(GLbitfield mask) {
    // An empty mask clears nothing and so is not a draw.
    if (mask == 0) {
        state.saved.Clear(mask);
        return;
    }
    noteDraw();
    timed("clear", [&] { state.saved.Clear(mask); });
}

// Immediate-mode drawing: no query or finish may come between glBegin and glEnd, so the timing
// starts before glBegin.
void APIENTRY countBegin(GLenum mode) {
    if (state.timing) startTiming("draw");
    state.saved.Begin(mode);
}

void APIENTRY countEnd() {
    // This touches only our own counters, so it may run before glEnd; stopTiming calls glFinish,
    // which must wait until after it.
    noteDraw();
    state.saved.End();
    if (state.timing) stopTiming();
}

void APIENTRY countDrawArrays(GLenum mode, GLint first, GLsizei count) {
    noteDraw();
    timed("draw", [&] { state.saved.DrawArrays(mode, first, count); });
}

void APIENTRY countDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    noteDraw();
    timed("draw", [&] { state.saved.DrawElements(mode, count, type, indices); });
}

void APIENTRY countTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                              GLsizei height, GLint border, GLenum format, GLenum type,
                              const void* pixels) {
    // Without pixels the call only reserves storage, so nothing counts as sent.
    if (pixels) {
        ++state.counts.uploads;
        // Widened before multiplying, so a large image does not overflow 32 bits. 1024x512 in
        // GL_RGBA bytes adds 2097152.
        state.counts.uploadBytes += int64_t{width} * height * bytesPerPixel(format, type);
    }
    state.saved.TexImage2D(target, level, internalFormat, width, height, border, format, type,
                           pixels);
}

void APIENTRY countTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                 GLsizei height, GLenum format, GLenum type, const void* pixels) {
    ++state.counts.uploads;
    state.counts.uploadBytes += int64_t{width} * height * bytesPerPixel(format, type);
    state.saved.TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void APIENTRY countBlit(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                        GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    // Kept apart from draws: a blit neither adds to draws nor starts a pass.
    ++state.counts.blits;
    timed("blit", [&] {
        state.saved.BlitFramebufferEXT(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask,
                                       filter);
    });
}

}  // namespace

GlCounts operator-(const GlCounts& a, const GlCounts& b) {
    // The values follow the declaration order of GlCounts, so a field added there must be placed
    // here to match. Subtracting an earlier snapshot from a later one gives the work in between.
    return {a.passes - b.passes, a.draws - b.draws, a.uploads - b.uploads,
            a.uploadBytes - b.uploadBytes, a.blits - b.blits};
}

GlCallCounter::GlCallCounter() {
    if (state.active) throw std::logic_error("only one GlCallCounter may count at a time");
    state = CounterState{};
    state.active = true;
    // Copied after the reset, which blanks it, and before the wrappers go in; otherwise they would
    // call themselves.
    state.saved = gl;
    gl.BindFramebufferEXT = countBindFramebuffer;
    gl.UseProgram = countUseProgram;
    gl.Clear = countClear;
    gl.Begin = countBegin;
    gl.End = countEnd;
    gl.DrawArrays = countDrawArrays;
    gl.DrawElements = countDrawElements;
    gl.TexImage2D = countTexImage2D;
    gl.TexSubImage2D = countTexSubImage2D;
    // A missing entry stays null, so tests for it, as in settleMultisampleTargetSupport, still see
    // that it is absent.
    if (gl.BlitFramebufferEXT) gl.BlitFramebufferEXT = countBlit;
}

GlCallCounter::~GlCallCounter() {
    // Restores the whole table, so any entry changed while the counter lived is undone as well.
    gl = state.saved;
    state.active = false;
}

GlCounts GlCallCounter::counts() const {
    return state.counts;
}

// Costs gathered so far are kept. Not to be called between glBegin and glEnd: countEnd would stop
// a timing that countBegin never started, or leave one open.
void GlCallCounter::timeDraws(bool on) {
    state.timing = on;
    pending = TimedCall{};
}

std::vector<DrawCost> GlCallCounter::drawCosts() const {
    std::vector<DrawCost> costs;
    for (const auto& [key, cost] : state.costs) costs.push_back(cost);
    std::sort(costs.begin(), costs.end(),
              [](const DrawCost& a, const DrawCost& b) { return a.ms > b.ms; });
    return costs;
}

}  // namespace qf
