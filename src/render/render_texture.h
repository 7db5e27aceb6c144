#pragma once

// One off-screen colour target (an RGBA8 texture, optionally a depth texture) behind a
// frame-buffer object, and the pool of a drawing context that hands them out as handles. When
// multisampled, drawing goes into multisampled renderbuffers that resolve() blits into the
// textures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vector.h"
#include "platform/gl_api.h"

namespace qf {

class DemoContext;
class RenderTexturePool;

// Stops drawing: the driver could not make `what` for the operator drawing now (error, or
// GL_NO_ERROR for a frame-buffer it left incomplete). Drawing on with it crashes some drivers.
[[noreturn]] void failMaking(GLenum error, const std::string& what);

// Whether a target, an effect or a frame history may take a pooled texture of this size: a
// larger side than kMaxTextureSide, or an empty size, gets none (the operator then has no
// output).
bool usablePooledSize(Vec2i size);

class RenderTexture {
public:
    // Settles multisampleTargetSupport on first construction, then makes the GL objects.
    RenderTexture(Vec2i size, bool hasDepth);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    void create();
    void release();
    // Stores the settings and re-makes the GL objects, unless both equal the stored ones.
    void setMultisample(int32_t samples, bool linear);
    // Makes this the destination of drawing, with the viewport on its size. Objects that went
    // missing are made anew first.
    void bind();
    // Ends drawing into it: resolves multisampling, then rebinds the current target of show's
    // drawing context (or the show's window). A resolve with nothing bound for drawing since the
    // last one would copy the same samples into the same texture again, so it skips the copy.
    // The depth samples are copied only when the depth texture is asked for: most targets'
    // depth is only ever tested against, and its copy cost about a third of a colour resolve.
    void resolve(const DemoContext& show);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Vec2i size() const { return {width_, height_}; }
    GLuint colorTexture() const { return colorTexture_; }
    // The depth texture, holding the depth as of the last resolve (for a target not being drawn
    // into: reading the depth of a target during its own drawing is a feedback loop).
    GLuint depthTexture();
    GLuint framebuffer() const { return framebuffer_; }
    int32_t samples() const { return samples_; }
    // The samples per pixel of the buffers drawn into: 1 without multisampling.
    int32_t bufferSamples() const;
    bool linearFilter() const { return linearFilter_; }
    bool hasDepth() const { return hasDepth_; }
    // The graphics memory its buffers take: colour and depth, and their samples.
    int64_t bytes() const;
    // The same for a texture of this kind yet to be made: what the memory budget counts before
    // it is. samples as a target asks for them (see usableSamples).
    static int64_t bytesFor(Vec2i size, bool hasDepth, int32_t samples);
    // The samples per pixel a target asking for `samples` gets: none where the driver has no
    // multisampled targets or for a count below 1, at most the driver's largest count (a larger
    // one would leave the target without buffers).
    static int32_t usableSamples(int32_t samples);
    // Whether a PooledTexture holds it; a free one may be handed out again.
    bool isHeld() const { return held_; }

private:
    friend class PooledTexture;
    friend class RenderTexturePool;

    bool multisampled() const;
    void makeBuffers();
    // Stops drawing with a GlDriverError when the driver could not make the buffers: drawing on
    // with them crashes some drivers (llvmpipe, out of memory).
    void failUnlessMade();
    // Whether the frame-buffers just made can be drawn into.
    bool framebuffersComplete() const;
    // Blits these buffers of the multisampled frame-buffer into the textures' one.
    void copySamples(GLbitfield buffers);

    int32_t width_, height_;
    GLuint framebuffer_ = 0;
    GLuint colorTexture_ = 0;
    GLuint msDepthRenderbuffer_ = 0;
    GLuint depthTexture_ = 0;
    GLuint msColorRenderbuffer_ = 0;
    GLuint msFramebuffer_ = 0;
    int32_t samples_ = 0;
    bool linearFilter_ = true;
    bool hasDepth_;
    // Whether the multisampled buffers may hold samples the textures do not have yet: set
    // when they are made or bound for drawing, cleared by a resolve.
    bool unresolved_ = true;
    // Whether the last resolve left the depth samples to be copied when asked for.
    bool depthUnresolved_ = false;
    // The pool's bookkeeping: held by a handle, and frame ends it has been free at in a row.
    bool held_ = false;
    int32_t idleFrames_ = 0;
};

// A texture held from a pool, given back when the handle goes, is reset or is assigned
// another: whoever holds a pooled texture owns the handle, so a graph that goes takes back
// everything it held. Move-only; an empty handle holds nothing.
class PooledTexture {
public:
    PooledTexture() = default;
    PooledTexture(PooledTexture&& other) noexcept : texture_(other.texture_) {
        other.texture_ = nullptr;
    }
    PooledTexture& operator=(PooledTexture&& other) noexcept {
        if (this != &other) {
            reset();
            texture_ = other.texture_;
            other.texture_ = nullptr;
        }
        return *this;
    }
    ~PooledTexture() { reset(); }

    // Gives the texture back now; the handle is empty afterwards.
    void reset() {
        if (texture_) texture_->held_ = false;
        texture_ = nullptr;
    }
    RenderTexture* get() const { return texture_; }
    RenderTexture* operator->() const { return texture_; }
    RenderTexture& operator*() const { return *texture_; }
    explicit operator bool() const { return texture_ != nullptr; }

private:
    friend class RenderTexturePool;
    explicit PooledTexture(RenderTexture* texture) : texture_(texture) {}
    RenderTexture* texture_ = nullptr;  // owned by the pool
};

// Off-screen textures of one drawing context, shared by exact size and attachments: a holder
// gives one back by letting its handle go, and the next request of that kind takes it again.
// A texture nobody has held for a few frames is deleted, so that sizes which keep changing (an
// animated resize, a target following an animated size) do not pile up textures for the rest
// of the run.
class RenderTexturePool {
public:
    RenderTexturePool() = default;
    // Deletes every texture; nothing may hold one by then (graphs go before the drawing
    // context they draw with).
    ~RenderTexturePool();
    RenderTexturePool(const RenderTexturePool&) = delete;
    RenderTexturePool& operator=(const RenderTexturePool&) = delete;

    // A texture of this size, with a depth texture or without, that the caller now holds. A
    // free texture of equal size and depth is reused whatever its multisample settings (a
    // target sets its own). Depth is matched both ways: a target given one without would draw
    // without depth testing and read depth 0, and an effect needs none.
    PooledTexture acquire(Vec2i size, bool hasDepth);
    // Called once a frame, after it is drawn: deletes the textures that have been free at the
    // end of kIdleFrames frames in a row. A texture given back and taken again within a frame
    // (a pass's temporary) is never free here.
    void endFrame();
    static constexpr int32_t kIdleFrames = 3;
    // Deletes every texture no handle holds now.
    void dropFree();

    int32_t textureCount() const { return static_cast<int32_t>(textures_.size()); }
    // Texture i in insertion order, 0 <= i < textureCount().
    const RenderTexture& texture(int32_t i) const { return *textures_[static_cast<size_t>(i)]; }
    // The graphics memory of every texture, held or free.
    int64_t bytes() const;

private:
    std::vector<std::unique_ptr<RenderTexture>> textures_;  // in insertion order
};

}  // namespace qf
