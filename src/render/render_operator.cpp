/*
 * Shared behaviour of picture nodes: the default draw lays the node's texture over the viewport as
 * a blended quad, and the texture getters read whatever renderTexture() returns. Sizes are found
 * by following first inputs, either live through outputSize() or ahead of time through
 * plannedSize().
 */
#include "render/render_operator.h"

#include "core/demo_context.h"
#include "core/operator_schema.h"
#include "core/resource_meter.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "render/drawing_context.h"

namespace qf {

const RenderOperator* asRender(const Operator* op) {
    return asRender(const_cast<Operator*>(op));
}

// The schema's family is tested first, then the real C++ type; both must agree, and a null op or
// unknown type gives null.
RenderOperator* asRender(Operator* op) {
    if (!op) return nullptr;
    const ClassSchema* schema = findClass(op->getType());
    if (!schema || schema->family != Family::Render) return nullptr;
    // Placeholders of unbuilt classes share the type id but are no RenderOperator.
    return dynamic_cast<RenderOperator*>(op);
}

void drawFullTargetQuad() {
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex2f(-1.0f, -1.0f);
    gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex2f(1.0f, -1.0f);
    gl.TexCoord2f(1.0f, 1.0f);
    gl.Vertex2f(1.0f, 1.0f);
    gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex2f(-1.0f, 1.0f);
    gl.End();
}

void RenderOperator::draw() {
    const GlDrawer drawer(*this);
    const CurrentRenderTarget& current = drawingOf(*this).target;
    // The size serves only to price the pass; the GL viewport is not changed here.
    const Vec2i viewport = current.get() ? current.currentSize() : context()->getScreenSize();
    spendDrawing(DrawingCost::kPerDraw + DrawingCost::pass(viewport.x, viewport.y));
    GlStateGuard state;
    state.attributes(kAllAttribBits);
    state.matrix(GL_TEXTURE);
    gl.LoadIdentity();
    state.matrix(GL_MODELVIEW);
    gl.LoadIdentity();
    // The projection is left alone: with an identity projection the quad covers the viewport.
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture());
    gl.Enable(GL_BLEND);
    // With alpha 0.25 the result is a quarter of the picture plus three quarters of what was
    // there.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawFullTargetQuad();
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

GLuint RenderOperator::texture() {
    RenderTexture* held = renderTexture();
    return held ? held->colorTexture() : 0;
}

GLuint RenderOperator::depthTexture() {
    RenderTexture* held = renderTexture();
    return held ? held->depthTexture() : 0;
}

Vec2i RenderOperator::plannedSize() const {
    const RenderOperator* op = this;
    // The graph is acyclic by the time the plan is made.
    while (const Operator* source = op->sizeSource()) {
        op = asRender(source);
        if (!op) return {};
    }
    return op->ownPlannedSize();
}

void RenderOperator::holdTextures(Vec2i size, int32_t count, bool hasDepth, int32_t samples) const {
    // Two 256 x 256 textures without depth or samples report 2 * 65536 * 4 = 524288 bytes.
    holdResultBytes(
        usablePooledSize(size) ? count * RenderTexture::bytesFor(size, hasDepth, samples) : 0);
}

Vec2i RenderOperator::outputSize() {
    if (inputCount() > 0) {
        if (RenderOperator* first = asRender(input(0))) return first->outputSize();
        // A first input that is no picture gives (0, 0), not the nominal size, which is for nodes
        // without inputs.
        return {};
    }
    return {width_, height_};
}

}  // namespace qf
