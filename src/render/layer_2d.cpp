#include "render/layer_2d.h"

#include <cmath>
#include <limits>

#include "core/demo_context.h"
#include "core/resource_meter.h"
#include "platform/gl_accepts.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "render/drawing_context.h"

namespace qf {

namespace {

// Truncation toward zero that stays defined for every float: sizes from a user's stream may be
// infinite (an input of height 0) or far out of range.
int64_t truncate(float v) {
    // fmin and fmax drop a NaN operand, so without this test NaN would come out as 1e15 instead of
    // 0.
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 1e15f;
    return static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, v)));
}

}  // namespace

// Sizes the layer in pixels, centres it, then shifts it by position less anchor. A square input on
// an 800 by 400 target with scale 1 and fitWidth off is 400 wide, so x runs from 0.25 to 0.75; an
// anchor x of 0.5 moves it left by 0.25. The target's sides are divisors, so a usable result needs
// them non-zero.
LayerRect layerRect(Vec2i target, Vec2i input, bool fitWidth, Vec2 scale, Vec2 anchor,
                    Vec2 position) {
    const int64_t tw = target.x, th = target.y;
    const float aspect = static_cast<float>(input.x) / static_cast<float>(input.y);
    // Only the width depends on fitWidth; the height is the target's in both cases.
    const int64_t width = fitWidth ? tw : truncate(static_cast<float>(th) * aspect);
    const int64_t widthPx = truncate(static_cast<float>(width) * scale.x);
    const int64_t heightPx = truncate(static_cast<float>(th) * scale.y);
    // Centred; the halving is in whole pixels.
    LayerRect r;
    r.x0 = static_cast<float>((tw - widthPx) / 2) / static_cast<float>(tw);
    r.y0 = static_cast<float>((th - heightPx) / 2) / static_cast<float>(th);
    r.x1 = 1.0f - r.x0;
    r.y1 = 1.0f - r.y0;
    const float dx = position.x - anchor.x * static_cast<float>(widthPx) / static_cast<float>(tw);
    const float dy = position.y - anchor.y * static_cast<float>(heightPx) / static_cast<float>(th);
    r.x0 += dx;
    r.x1 += dx;
    r.y0 += dy;
    r.y1 += dy;
    return r;
}

void Layer2D::process() {
    const GlDrawer drawer(*this);
    const RenderVisit visit(drawingOf(*this).visits);
    if (!visit.allowed() || inputCount() == 0) return;
    if (RenderOperator* layer = asRender(input(0))) layer->process();
}

void Layer2D::draw() {
    const GlDrawer drawer(*this);
    const RenderVisit visit(drawingOf(*this).visits);
    if (!visit.allowed()) return;
    process();
    RenderOperator* layer = inputCount() == 1 ? asRender(input(0)) : nullptr;
    if (!layer) return;
    const GLuint picture = layer->texture();
    // Reading the texture may have drawn a merge into its own destination.
    CurrentRenderTarget& current = drawingOf(*this).target;
    current.restore(*context());

    GlStateGuard state;
    state.attributes(kAllAttribBits);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    state.matrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    gluOrtho2D(-0.5, 0.5, -0.5, 0.5);
    gl.MatrixMode(GL_MODELVIEW);

    // With no target recorded the destination is the window, whose size is the screen's.
    Vec2i target = current.currentSize();
    if (!current.get()) target = context()->getScreenSize();
    // However placed and scaled, it fills at most the target.
    spendDrawing(DrawingCost::kPerDraw + DrawingCost::pass(target.x, target.y));
    const Vec2 position = position_->getComponents();
    const LayerRect r = layerRect(target, layer->outputSize(), fitWidth_->getValue() != 0,
                                  scale_->getComponents(), anchor_->getComponents(), position);

    gl.Translatef(position.x, position.y, 0.0f);
    gl.Rotatef(rotation_->getValue(), 0.0f, 0.0f, 1.0f);
    gl.Translatef(-position.x, -position.y, 0.0f);

    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, picture);
    const GLint srcRgb = srcRgbFactor_->getValue(), dstRgb = dstRgbFactor_->getValue();
    const GLint srcAlpha = srcAlphaFactor_->getValue(), dstAlpha = dstAlphaFactor_->getValue();
    // An opaque layer (one and zero) writes what blending would: without it the driver need
    // not read the destination back (the window's full-screen layer, every frame).
    const bool replaces =
        srcRgb == GL_ONE && srcAlpha == GL_ONE && dstRgb == GL_ZERO && dstAlpha == GL_ZERO;
    if (replaces)
        gl.Disable(GL_BLEND);
    else
        gl.Enable(GL_BLEND);
    if (!replaces && glAcceptsBlendFactors(srcRgb, dstRgb, srcAlpha, dstAlpha))
        gl.BlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                             static_cast<GLenum>(srcAlpha), static_cast<GLenum>(dstAlpha));
    const Color c = color_->getComponents();
    gl.Color4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex2f(r.x0 - 0.5f, r.y0 - 0.5f);
    gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex2f(r.x1 - 0.5f, r.y0 - 0.5f);
    gl.TexCoord2f(1.0f, 1.0f);
    gl.Vertex2f(r.x1 - 0.5f, r.y1 - 0.5f);
    gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex2f(r.x0 - 0.5f, r.y1 - 0.5f);
    gl.End();
    state.restore();
    drawingOf(*this).pictureComplete(*this, 0);
}

}  // namespace qf
