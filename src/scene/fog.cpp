/*
 * Turns fog on around its subtrees in the final pass; in other passes, or when the push is
 * refused, they draw with the fog state they inherit.
 */
#include "scene/fog.h"

namespace qf {

void Fog::draw(SceneRenderContext& ctx) {
    if (inputCount() == 0) return;
    // Remembers whether a push took place, so that the pop after the subtrees matches it.
    const bool scoped =
        ctx.pass == kFinalPass && pushAttribChecked(GL_HINT_BIT | GL_ENABLE_BIT | GL_FOG_BIT);
    if (scoped) {
        gl.Enable(GL_FOG);
        gl.Hint(GL_FOG_HINT, GL_DONT_CARE);
        gl.Fogi(GL_FOG_MODE, fogMode_->getValue());
        float colour[4];
        colorToFloats(fogColor_->getComponents(), colour);
        gl.Fogfv(GL_FOG_COLOR, colour);
        gl.Fogf(GL_FOG_DENSITY, density_->getValue());
        gl.Fogf(GL_FOG_START, fogStart_->getValue());
        gl.Fogf(GL_FOG_END, fogEnd_->getValue());
    }
    drawInputs(ctx);
    if (scoped) gl.PopAttrib();
}

}  // namespace qf
