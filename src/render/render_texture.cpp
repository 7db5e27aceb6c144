#include "render/render_texture.h"

#include <algorithm>
#include <cassert>

#include "core/field_limits.h"
#include "core/graph.h"
#include "core/operator.h"
#include "core/resource_meter.h"
#include "platform/gl_errors.h"
#include "platform/gl_extensions.h"
#include "platform/gl_state.h"
#include "render/drawing_context.h"

namespace qf {

namespace {

GLint filterFor(bool linear) {
    return linear ? GL_LINEAR : GL_NEAREST;
}

// Depth of both the multisampled renderbuffer and the texture it resolves into. Drivers may
// give the unsized GL_DEPTH_COMPONENT different sizes for the two, and a blit between depth
// buffers of different formats fails as a whole, colour included.
constexpr GLenum kDepthFormat = GL_DEPTH_COMPONENT24;

// The depth texture reads as luminance and is compared by nobody.
void makeDepthTexture(GLuint& name, int32_t w, int32_t h, GLint filter) {
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, kDepthFormat, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                  nullptr);
    // Lookups outside 0..1 give the border value instead of stretching the depth at the edge.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

}  // namespace

bool usablePooledSize(Vec2i size) {
    return size.x > 0 && size.y > 0 && size.x <= kMaxTextureSide && size.y <= kMaxTextureSide;
}

RenderTexture::RenderTexture(Vec2i size, bool hasDepth)
    : width_(size.x), height_(size.y), hasDepth_(hasDepth) {
    settleMultisampleTargetSupport();
    create();
}

RenderTexture::~RenderTexture() {
    release();
}

// Chooses the object layout in create() and again in release(), so samples_ must not change
// between the two.
bool RenderTexture::multisampled() const {
    return multisampleTargetSupport != 0 && samples_ > 0;
}

void RenderTexture::create() {
    // What is pending was raised before: the flag read after the making is the making's.
    glErrorLog().readFlag();
    makeBuffers();
    failUnlessMade();
}

void RenderTexture::makeBuffers() {
    const int32_t w = width_, h = height_;
    unresolved_ = true;
    depthUnresolved_ = false;
    if (multisampled()) {
        gl.GenRenderbuffersEXT(1, &msColorRenderbuffer_);
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, msColorRenderbuffer_);
        gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples_, GL_RGBA8, w, h);
        if (hasDepth_) {
            gl.GenRenderbuffersEXT(1, &msDepthRenderbuffer_);
            gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, msDepthRenderbuffer_);
            gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples_, kDepthFormat, w, h);
        }
        gl.GenFramebuffersEXT(1, &msFramebuffer_);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, msFramebuffer_);
        gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                      GL_RENDERBUFFER_EXT, msColorRenderbuffer_);
        if (hasDepth_)
            gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                          GL_RENDERBUFFER_EXT, msDepthRenderbuffer_);

        gl.GenTextures(1, &colorTexture_);
        gl.BindTexture(GL_TEXTURE_2D, colorTexture_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterFor(linearFilter_));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterFor(linearFilter_));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (hasDepth_) makeDepthTexture(depthTexture_, w, h, filterFor(linearFilter_));

        gl.GenFramebuffersEXT(1, &framebuffer_);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   colorTexture_, 0);
        if (hasDepth_)
            gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                       depthTexture_, 0);
        return;
    }

    gl.GenFramebuffersEXT(1, &framebuffer_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.GenTextures(1, &colorTexture_);
    gl.BindTexture(GL_TEXTURE_2D, colorTexture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Without multisampling the colour texture is always filtered linearly.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                               colorTexture_, 0);
    if (hasDepth_) {
        makeDepthTexture(depthTexture_, w, h, GL_NEAREST);
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                   depthTexture_, 0);
    }
}

void RenderTexture::release() {
    // Deleting name 0 is ignored by GL, so objects never made need no test.
    gl.DeleteFramebuffersEXT(1, &framebuffer_);
    gl.DeleteTextures(1, &colorTexture_);
    gl.DeleteTextures(1, &depthTexture_);
    gl.DeleteRenderbuffersEXT(1, &msDepthRenderbuffer_);
    if (multisampled()) {
        gl.DeleteFramebuffersEXT(1, &msFramebuffer_);
        gl.DeleteRenderbuffersEXT(1, &msColorRenderbuffer_);
    }
    // Zeroed names make a second release() harmless and let create() start from nothing.
    framebuffer_ = colorTexture_ = depthTexture_ = msDepthRenderbuffer_ = 0;
    msFramebuffer_ = msColorRenderbuffer_ = 0;
}

bool RenderTexture::framebuffersComplete() const {
    if (!gl.CheckFramebufferStatusEXT) return true;
    bool complete = true;
    // Left bound as the making left it: the textures' frame-buffer last.
    for (const GLuint framebuffer : {msFramebuffer_, framebuffer_}) {
        if (framebuffer == 0) continue;
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        complete = complete &&
                   gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    }
    return complete;
}

void RenderTexture::failUnlessMade() {
    GlErrorLog& log = glErrorLog();
    const GLenum error = log.readFlag();
    // Mesa leaves a buffer it could not allocate empty without an error; its frame-buffer then
    // tells.
    if (error == GL_NO_ERROR && framebuffersComplete()) return;
    release();
    failMaking(error, "a " + std::to_string(width_) + " x " + std::to_string(height_) +
                          " target of " + formatBytes(bytes()));
}

void failMaking(GLenum error, const std::string& what) {
    GlErrorLog& log = glErrorLog();
    const Operator* op = log.drawer();
    log.take();
    const std::string who =
        op && op->meter() ? op->meter()->graph().describe(op) : std::string("drawing");
    throw GlDriverError(who + ": the GL driver could not make " + what + " (" +
                        (error != GL_NO_ERROR ? std::string(glErrorName(error))
                                              : std::string("its frame-buffer is incomplete")) +
                        "); the show needs less graphics memory");
}

void RenderTexture::setMultisample(int32_t samples, bool linear) {
    samples = usableSamples(samples);
    if (samples == samples_ && linear == linearFilter_) return;
    // Delete with the settings the objects were made with, then make them anew.
    release();
    samples_ = samples;
    linearFilter_ = linear;
    create();
}

void RenderTexture::bind() {
    // create() has bound the name once, which is what makes GL recognise it as a frame-buffer. A
    // false answer therefore means the object is gone from the current context.
    if (!gl.IsFramebufferEXT(framebuffer_)) {
        release();
        create();
    }
    if (multisampled()) {
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, msFramebuffer_);
        gl.Viewport(0, 0, width_, height_);
        gl.Enable(GL_MULTISAMPLE);
        // Any bind counts as possible drawing, so the next resolve() has to copy again.
        unresolved_ = true;
        return;
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.Viewport(0, 0, width_, height_);
}

void RenderTexture::copySamples(GLbitfield buffers) {
    // The copy runs with multisampling off; whatever draws next (a multisampled window,
    // another target) finds it as it was.
    GlStateGuard state;
    state.capability(GL_MULTISAMPLE);
    gl.Disable(GL_MULTISAMPLE);
    if (gl.IsFramebufferEXT(framebuffer_) && gl.IsFramebufferEXT(msFramebuffer_)) {
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, msFramebuffer_);
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_);
        gl.BlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, buffers, GL_NEAREST);
    }
}

void RenderTexture::resolve(const DemoContext& show) {
    const bool copy = multisampleTargetSupport == 1 && samples_ != 0 && unresolved_;
    if (copy) copySamples(GL_COLOR_BUFFER_BIT);
    drawingOf(show).target.restore(show);
    // Rebinding the current target (often this one) is part of ending it, not new drawing.
    if (copy) {
        unresolved_ = false;
        depthUnresolved_ = hasDepth_;
    }
}

GLuint RenderTexture::depthTexture() {
    if (depthUnresolved_) {
        depthUnresolved_ = false;
        // Asked for in the middle of other drawing (a scene binding its shadow maps): the
        // bindings go back exactly as they were, viewport untouched.
        GlStateGuard bindings;
        bindings.framebuffers();
        copySamples(GL_DEPTH_BUFFER_BIT);
    }
    return depthTexture_;
}

int32_t RenderTexture::bufferSamples() const {
    return multisampled() ? multisampleSamplesGiven(samples_) : 1;
}

int64_t RenderTexture::bytes() const {
    return bytesFor(size(), hasDepth_, samples_);
}

int64_t RenderTexture::bytesFor(Vec2i size, bool hasDepth, int32_t samples) {
    samples = multisampleSamplesGiven(usableSamples(samples));
    const int64_t pixels = int64_t{size.x} * size.y;
    const int64_t perPixel = hasDepth ? 8 : 4;  // RGBA8, and 24-bit depth in 32 bits
    // The samples, and the textures they resolve into. Before the driver is asked (the memory
    // plan), a target asking for samples is taken to get them.
    const bool multisampled = multisampleTargetSupport != 0 && samples > 0;
    return pixels * perPixel * (multisampled ? 1 + samples : 1);
}

int32_t RenderTexture::usableSamples(int32_t samples) {
    if (samples <= 0) return 0;
    const int32_t most = multisampleTargetMaxSamples();
    return most > 0 ? std::min(samples, most) : samples;
}

RenderTexturePool::~RenderTexturePool() {
    // A handle left over would give its texture back to a pool that is gone.
    assert(std::none_of(textures_.begin(), textures_.end(),
                        [](const std::unique_ptr<RenderTexture>& t) { return t->held_; }));
}

PooledTexture RenderTexturePool::acquire(Vec2i size, bool hasDepth) {
    for (const std::unique_ptr<RenderTexture>& texture : textures_) {
        if (!texture->held_ && texture->size() == size && texture->hasDepth() == hasDepth) {
            texture->held_ = true;
            texture->idleFrames_ = 0;
            return PooledTexture(texture.get());
        }
    }
    textures_.push_back(std::make_unique<RenderTexture>(size, hasDepth));
    textures_.back()->held_ = true;
    return PooledTexture(textures_.back().get());
}

void RenderTexturePool::endFrame() {
    std::erase_if(textures_, [](const std::unique_ptr<RenderTexture>& texture) {
        if (texture->held_) {
            texture->idleFrames_ = 0;
            return false;
        }
        return ++texture->idleFrames_ >= kIdleFrames;
    });
}

void RenderTexturePool::dropFree() {
    std::erase_if(textures_,
                  [](const std::unique_ptr<RenderTexture>& texture) { return !texture->held_; });
}

int64_t RenderTexturePool::bytes() const {
    int64_t total = 0;
    for (const std::unique_ptr<RenderTexture>& texture : textures_) total += texture->bytes();
    return total;
}

}  // namespace qf
