/*
 * Keeps an off-screen multisampled frame buffer that stands in for the screen. Making it registers
 * it as the screen's frame buffer, drawing goes into it, and resolving copies the averaged colours
 * into frame buffer 0. When no multisampled buffer can be made, its name stays 0, resolving and
 * rebinding do nothing, and the sample count reads 0. GL calls run throughout, so a context must
 * be current.
 */
#include "platform/screen_framebuffer.h"

#include <cstring>
#include <string>

#include "platform/gl_context.h"

namespace qf {

ScreenFramebuffer::~ScreenFramebuffer() {
    // Makes no GL calls if release() has already run, which lets an owner release explicitly while
    // its context still exists, as the headless window does.
    release();
}

int32_t ScreenFramebuffer::make(int32_t width, int32_t height, int32_t samples) {
    release();
    width_ = width;
    height_ = height;
    // Tries the count asked for, then 2: a request for 8 tries 8 and 2, while 0 or 1 tries neither
    // and leaves the screen single-sampled.
    for (int32_t s : {samples, 2}) {
        if (s < 2 || s > samples) continue;
        if (tryMake(s)) break;
    }
    bindScreen();
    return samples_;
}

bool ScreenFramebuffer::tryMake(int32_t samples) {
    if (!gl.RenderbufferStorageMultisampleEXT || !gl.BlitFramebufferEXT ||
        !gl.CheckFramebufferStatusEXT)
        return false;
    GLint most = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    if (most < samples) return false;
    gl.GenRenderbuffersEXT(2, buffers_);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers_[0]);
    gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_RGBA8, width_, height_);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers_[1]);
    gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_DEPTH24_STENCIL8, width_,
                                         height_);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gl.GenFramebuffersEXT(1, &framebuffer_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                  buffers_[0]);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                  buffers_[1]);
    // Depth and stencil share one packed buffer, attached at both points.
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                  GL_RENDERBUFFER_EXT, buffers_[1]);
    if (gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        // Deletes the partly built objects and zeroes their names, so the next attempt starts
        // afresh.
        release();
        return false;
    }
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // New storage has undefined contents, so it is cleared while still bound.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    samples_ = samples;
    setScreenFramebuffer(framebuffer_);
    return true;
}

void ScreenFramebuffer::resolve() {
    if (!framebuffer_) return;
    gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
    // Source and destination rectangles match because a multisampled blit cannot scale. Both
    // bindings are 0 afterwards, so further drawing into the samples needs rebind().
    gl.BlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
}

void ScreenFramebuffer::rebind() const {
    if (!framebuffer_) return;
    bindScreen();
}

void ScreenFramebuffer::release() {
    // Unregistered before deletion, and only if this buffer is the registered one, so that the
    // screen never names a deleted buffer.
    if (framebuffer_ && screenFramebuffer() == framebuffer_) setScreenFramebuffer(0);
    if (framebuffer_) {
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl.DeleteFramebuffersEXT(1, &framebuffer_);
    }
    if (buffers_[0] || buffers_[1]) gl.DeleteRenderbuffersEXT(2, buffers_);
    framebuffer_ = buffers_[0] = buffers_[1] = 0;
    samples_ = 0;
}

bool softwareRenderer() {
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    if (!renderer) return false;
    const std::string name = renderer;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

int32_t chooseScreenSamples(int32_t screenSamples) {
    // A negative count asks for the default: 4 samples, or 0 on a software renderer, where each
    // sample costs CPU time.
    if (screenSamples >= 0) return screenSamples;
    return softwareRenderer() ? 0 : 4;
}

}  // namespace qf
