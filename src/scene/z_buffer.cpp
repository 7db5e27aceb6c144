/*
 * Sets depth state around a subtree in the final pass and lets the guard restore it; in other
 * passes, or if the attributes cannot be saved, the subtree keeps the inherited state.
 */
#include "scene/z_buffer.h"

#include "platform/gl_accepts.h"
#include "platform/gl_helpers.h"

namespace qf {

void ZBuffer::process() {
    if (!dirty_) return;
    SceneOperator::process();
}

void ZBuffer::draw(SceneRenderContext& ctx) {
    process();
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    GlStateGuard state;
    if (ctx.pass != kFinalPass || !state.attributes(kAllAttribBits)) {
        drawInput(input(0), ctx);
        return;
    }
    switch (depthMode_->getValue()) {
        case 0:
            gl.DepthMask(GL_TRUE);
            gl.Enable(GL_DEPTH_TEST);
            break;
        case 1:
            gl.DepthMask(GL_FALSE);
            gl.Enable(GL_DEPTH_TEST);
            break;
        case 2:
            // GL writes no depth while the test is disabled, so the mask needs no change.
            gl.Disable(GL_DEPTH_TEST);
            break;
        default:
            break;
    }
    const GLint func = depthFunc_->getValue();
    if (glAcceptsComparison(func)) gl.DepthFunc(static_cast<GLenum>(func));
    drawInput(input(0), ctx);
}

}  // namespace qf
