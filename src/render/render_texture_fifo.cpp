#include "render/render_texture_fifo.h"

#include <algorithm>

#include "core/demo_context.h"
#include "core/field_limits.h"
#include "platform/gl_helpers.h"
#include "render/post_effect.h"

namespace qf {

void RenderTextureFIFO::process() {
    if (!isDirty()) return;
    clearDirty();
    RenderOperator* picture = inputCount() == 1 ? asRender(input(0)) : nullptr;
    if (!picture) return;
    if (picture->isDirty()) picture->process();
    const Vec2i size = picture->outputSize();
    const int32_t length = length_->getValue();
    if (length != lastLength_ || size != frameSize_) rebuild(length, size);
    if (frames_.empty()) {
        renderTexture_ = nullptr;
        return;
    }

    // Read before a frame is bound: a merge asked for its texture draws itself and leaves its
    // own destination bound.
    const GLuint source = picture->texture();
    newest_ = (newest_ + 1) % frameCount();
    renderTexture_ = frames_[static_cast<size_t>(newest_)];
    renderTexture_->bind();
    // An input without a picture (a target never drawn, as at precalculation) still makes a
    // frame, so the history keeps time, but an empty one: copying texture 0 would write the
    // current colour instead.
    if (source == 0) {
        gl.PushAttrib(GL_COLOR_BUFFER_BIT);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.PopAttrib();
        renderTexture_->resolve(*context());
        return;
    }

    // A plain copy; blending and the texture environment are the caller's.
    gl.PushAttrib(kAllAttribBits);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    pushMatrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, source);
    gl.Begin(GL_QUADS);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        gl.TexCoord2f(x, y);
        gl.Vertex2f(x, y);
    }
    gl.End();
    popMatrixStacks();
    gl.PopAttrib();
    renderTexture_->resolve(*context());
}

void RenderTextureFIFO::rebuild(int32_t length, Vec2i size) {
    lastLength_ = length;
    frameSize_ = size;
    for (RenderTexture*& held : frames_) releaseHeld(held);
    frames_.clear();
    renderTexture_ = nullptr;
    newest_ = 0;
    if (!usablePooledSize(size)) return;

    const int64_t frameBytes = int64_t{size.x} * size.y * 4;
    const int64_t affordable = std::max<int64_t>(1, kMaxFrameBytes / frameBytes);
    const int64_t count =
        std::min<int64_t>({std::max(length, 1), kMaxTextureFifoLength, affordable});
    for (int64_t i = 0; i < count; ++i) {
        RenderTexture* frame = RenderTexturePool::instance().acquire(size, false);
        // A pooled texture may hold another operator's picture: frames not yet written show
        // nothing instead.
        frame->bind();
        gl.PushAttrib(GL_COLOR_BUFFER_BIT);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.PopAttrib();
        frame->resolve(*context());
        frames_.push_back(frame);
    }
}

}  // namespace qf
