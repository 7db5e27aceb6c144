/*
 * Turns on GL fog from the parameters in the final pass, when the attribute save succeeds, and
 * draws the inputs in whichever pass is running.
 */
#include "scene/fog.h"

#include "platform/gl_accepts.h"

namespace qf {

void Fog::draw(SceneRenderContext& ctx) {
    if (inputCount() == 0) return;
    GlStateGuard state;
    if (ctx.pass == kFinalPass && state.attributes(GL_HINT_BIT | GL_ENABLE_BIT | GL_FOG_BIT)) {
        gl.Enable(GL_FOG);
        gl.Hint(GL_FOG_HINT, GL_DONT_CARE);
        const GLint mode = fogMode_->getValue();
        // A refused mode or density leaves the value already in force, while fog stays enabled.
        if (glAcceptsFogMode(mode)) gl.Fogi(GL_FOG_MODE, mode);
        float colour[4];
        colorToFloats(fogColor_->getComponents(), colour);
        gl.Fogfv(GL_FOG_COLOR, colour);
        const float density = density_->getValue();
        if (glAcceptsNonNegative(density)) gl.Fogf(GL_FOG_DENSITY, density);
        gl.Fogf(GL_FOG_START, fogStart_->getValue());
        gl.Fogf(GL_FOG_END, fogEnd_->getValue());
    }
    drawInputs(ctx);
}

}  // namespace qf
