/*
 * Composites pictures into a render target taken from the first input. Asking for the texture runs
 * the whole merge: the inputs are processed, the target clears itself, the others are drawn over
 * it, and the earlier destination comes back.
 */
#include "render/render_merge.h"

#include "core/demo_context.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "render/drawing_context.h"

namespace qf {

RenderTarget* RenderMerge::target() const {
    return inputCount() >= 2 ? dynamic_cast<RenderTarget*>(input(0)) : nullptr;
}

void RenderMerge::process() {
    const GlDrawer drawer(*this);
    const RenderVisit visit(drawingOf(*this).visits);
    if (!visit.allowed()) return;
    for (Operator* in : inputs())
        if (RenderOperator* picture = asRender(in)) picture->process();
}

void RenderMerge::draw() {
    const GlDrawer drawer(*this);
    DrawingContext& drawing = drawingOf(*this);
    const RenderVisit visit(drawing.visits);
    if (!visit.allowed()) return;
    process();
    RenderTarget* first = target();
    if (!first) return;
    CurrentRenderTarget& current = drawing.target;
    RenderTarget* previous = current.get();
    current.set(first);
    // Must precede the loop: this acquires and clears the target, and would wipe anything drawn
    // earlier.
    first->draw();
    // A target that has nowhere to draw gets nothing: its inputs would land in whatever target
    // happens to be bound.
    for (int32_t i = 1; first->hasDestination() && i < inputCount(); ++i) {
        RenderOperator* picture = asRender(input(i));
        if (!picture) continue;
        // Scoped to one pass of the loop, so state changed by one input does not reach the next.
        GlStateGuard state;
        state.attributes(kAllAttribBits);
        picture->draw();
    }
    drawing.pictureComplete(*this, 0);
    current.set(previous);
    current.restore(*context());
}

GLuint RenderMerge::texture() {
    RenderTarget* first = target();
    if (!first) return 0;
    // Drawing comes before the texture is read, because the target may swap its pooled texture
    // when its size changes.
    draw();
    return first->texture();
}

GLuint RenderMerge::depthTexture() {
    RenderTarget* first = target();
    return first ? first->depthTexture() : 0;
}

}  // namespace qf
