#pragma once

// The window's drawing area when it is multisampled: a frame-buffer object of the window's size
// with multisampled colour and depth-stencil, resolved into the window's own single-sampled
// frame buffer when the frame is shown. Both kinds of window draw this way, so the decision of
// how many samples the window has can be taken after the GL context exists (and tells which
// renderer it is), and a headless surface antialiases exactly as a window does.

#include <cstdint>

#include "platform/gl_api.h"

namespace qf {

class ScreenFramebuffer {
public:
    ScreenFramebuffer() = default;
    ~ScreenFramebuffer();
    ScreenFramebuffer(const ScreenFramebuffer&) = delete;
    ScreenFramebuffer& operator=(const ScreenFramebuffer&) = delete;

    // Makes the buffers with `samples` (else 2, else none) and makes them the screen; with 0,
    // or where the driver cannot, drawing goes to the window's own frame buffer. Returns the
    // samples made. Again with a new size after the window's size changed.
    int32_t make(int32_t width, int32_t height, int32_t samples);
    // Copies the samples, averaged, into the window's frame buffer and binds that for
    // reading: what a swap then shows and what a read-back sees. Nothing without samples.
    void resolve();
    // Binds the screen again for drawing and reading.
    void rebind() const;
    // Deletes the buffers (while the context is still current); drawing goes to the window's
    // own frame buffer again.
    void release();
    int32_t samples() const { return samples_; }

private:
    bool tryMake(int32_t samples);

    int32_t width_ = 0, height_ = 0;
    int32_t samples_ = 0;
    GLuint framebuffer_ = 0;
    GLuint buffers_[2] = {};  // colour, depth-stencil
};

// The window's samples when the caller leaves the choice open (screenSamples < 0): 4 on a
// graphics card, where they cost nothing; none on a software rasteriser, where a multisampled
// window costs about 8 ms a frame at 1024 x 768 and smooths only what is drawn straight into the
// window (shows draw their scenes into targets whose samples the Multisampling choice sets).
int32_t chooseScreenSamples(int32_t screenSamples);
// Whether the current context renders on the CPU (Mesa's llvmpipe or softpipe).
bool softwareRenderer();

}  // namespace qf
