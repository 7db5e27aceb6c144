#include "render/render_texture_fifo.h"

#include <algorithm>

#include "core/demo_context.h"
#include "core/field_limits.h"
#include "core/resource_meter.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "render/drawing_context.h"
#include "render/post_effect.h"

namespace qf {

namespace {

// Clears the bound frame to transparent black, leaving the clear colour as it was.
void clearFrame() {
    GlStateGuard state;
    state.attributes(GL_COLOR_BUFFER_BIT);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

RenderTexture* RenderTextureFIFO::renderTexture() {
    return frames_.empty() ? nullptr : frames_[static_cast<size_t>(newest_)].get();
}

void RenderTextureFIFO::process() {
    if (!isDirty()) return;
    const GlDrawer drawer(*this);
    clearDirty();
    RenderOperator* picture = inputCount() == 1 ? asRender(input(0)) : nullptr;
    if (!picture) return;
    if (picture->isDirty()) picture->process();
    const Vec2i size = picture->outputSize();
    const int32_t length = length_->getValue();
    if (length != lastLength_ || size != frameSize_) rebuild(length, size);
    if (frames_.empty()) return;

    // Read before a frame is bound: a merge asked for its texture draws itself and leaves its
    // own destination bound.
    const GLuint source = picture->texture();
    spendDrawing(DrawingCost::kPerPass + DrawingCost::kPerDraw + DrawingCost::pass(size.x, size.y));
    newest_ = (newest_ + 1) % frameCount();
    RenderTexture& frame = *frames_[static_cast<size_t>(newest_)];
    frame.bind();
    // An input without a picture (a target never drawn, as at precalculation) still makes a
    // frame, so the history keeps time, but an empty one: copying texture 0 would write the
    // current colour instead.
    if (source == 0) {
        clearFrame();
        frame.resolve(*context());
        drawingOf(*this).pictureComplete(*this, frame.colorTexture());
        return;
    }
    copyIntoBoundFrame(source);
    frame.resolve(*context());
    drawingOf(*this).pictureComplete(*this, frame.colorTexture());
}

void RenderTextureFIFO::copyIntoBoundFrame(GLuint source) {
    // A plain copy; blending and the texture environment are the caller's.
    GlStateGuard state;
    state.attributes(kAllAttribBits);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    state.matrixStacks();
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
}

int32_t RenderTextureFIFO::frameCountFor(int32_t length, Vec2i size) {
    const int64_t frameBytes = RenderTexture::bytesFor(size, false, 0);
    const int64_t affordable = std::max<int64_t>(1, kMaxFrameBytes / frameBytes);
    return static_cast<int32_t>(
        std::min<int64_t>({std::max(length, 1), kMaxTextureFifoLength, affordable}));
}

int64_t RenderTextureFIFO::plannedResultBytes() const {
    const Vec2i size = plannedSize();
    if (!hasConstantValue(*length_) || !usablePooledSize(size)) return 0;
    return frameCountFor(length_->getValue(), size) * RenderTexture::bytesFor(size, false, 0);
}

void RenderTextureFIFO::rebuild(int32_t length, Vec2i size) {
    lastLength_ = length;
    frameSize_ = size;
    frames_.clear();
    newest_ = 0;
    if (!usablePooledSize(size)) {
        holdTextures(size, 0);
        return;
    }
    const int32_t count = frameCountFor(length, size);
    holdTextures(size, count);
    spendDrawing(count * (DrawingCost::kPerPass +
                          int64_t{size.x} * size.y * DrawingCost::kPerPixel));  // the clears
    RenderTexturePool& pool = drawingOf(*this).textures;
    for (int32_t i = 0; i < count; ++i) {
        PooledTexture frame = pool.acquire(size, false);
        // A pooled texture may hold another operator's picture: frames not yet written show
        // nothing instead.
        frame->bind();
        clearFrame();
        frame->resolve(*context());
        frames_.push_back(std::move(frame));
    }
}

}  // namespace qf
