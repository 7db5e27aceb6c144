/*
 * Draws each input under its own state guard: the input is processed, culling, polygon mode, alpha
 * test and line width are set from the parameters, and the subtree is drawn before the guard goes
 * out of scope. In the setup pass, or when the attributes cannot be saved, the input is drawn
 * without these settings.
 */
#include "scene/draw_style.h"

#include "platform/gl_accepts.h"
#include "platform/gl_helpers.h"

namespace qf {

void DrawStyle::draw(SceneRenderContext& ctx) {
    for (Operator* in : inputs()) {
        processIfDirty(in);
        GlStateGuard state;
        if (ctx.pass == kSetupPass || !state.attributes(kAllAttribBits)) {
            drawInput(in, ctx);
            continue;
        }
        // Unless the value is 1 or 2, front faces are drawn and back faces culled; 1 swaps the two
        // and 2 draws both.
        GLenum face = GL_FRONT, culled = GL_BACK;
        bool cull = true;
        switch (faces_->getValue()) {
            case 1:
                face = GL_BACK;
                culled = GL_FRONT;
                break;
            case 2:
                face = GL_FRONT_AND_BACK;
                cull = false;
                break;
            default:
                break;
        }
        gl.CullFace(culled);
        if (cull) {
            gl.Enable(GL_CULL_FACE);
        } else {
            gl.Disable(GL_CULL_FACE);
        }
        const int32_t mode = polygonMode_->getValue();
        // 0 gives points, 1 lines and other values filled faces; a culled side keeps its earlier
        // mode.
        gl.PolygonMode(face, mode == 0 ? GL_POINT : (mode == 1 ? GL_LINE : GL_FILL));
        if (alphaTest_->getValue() != 0) {
            gl.Enable(GL_ALPHA_TEST);
        } else {
            gl.Disable(GL_ALPHA_TEST);
        }
        // Streams from before the schema had its defaults may carry alpha function 0.
        const GLint alphaFunc = alphaFunc_->getValue();
        if (glAcceptsComparison(alphaFunc))
            gl.AlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef_->getValue());
        const float lineWidth = lineWidth_->getValue();
        if (glAcceptsLineWidth(lineWidth)) gl.LineWidth(lineWidth);
        drawInput(in, ctx);
    }
}

}  // namespace qf
