#include "render/fx_ps2_blur.h"

#include "render/render_radial_blur.h"
#include "render/render_shaders.h"

namespace qf {

void fxPS2Blur::prepare() {
    if (!horizontal_.built()) horizontal_.build({}, shaders::fx_ps2_blur_h_frag, {}, "fxPS2Blur");
    if (!vertical_.built()) vertical_.build({}, shaders::fx_ps2_blur_v_frag, {}, "fxPS2Blur");
}

void fxPS2Blur::renderPass() {
    const Vec2i size = source(0).outputSize();
    const float step = blurStep(texelCount_->getValue());

    // The horizontal result lives in a texture held for this frame only: the vertical pass
    // gives it back to the pool as soon as it is bound.
    const GLuint picture = source(0).texture();
    RenderTexture* horizontalResult = nullptr;
    if (!holdPooledTexture(horizontalResult, size)) {
        releaseHeld(renderTexture_);
        return;
    }
    beginPass(*horizontalResult, {});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    horizontal_.use();
    horizontal_.setUniformInt("inputTexture", 0);
    horizontal_.setUniformFloat("glowFactor", *glowFactor_);
    horizontal_.setUniformFloat("stepH", step);
    setWrap(GL_CLAMP_TO_EDGE);
    drawFullTargetQuad();
    endPass(*horizontalResult, 1);

    holdPooledTexture(renderTexture_, size);
    beginPass(*renderTexture_, {});
    bindTextureUnit(0, horizontalResult->colorTexture());
    releaseHeld(horizontalResult);  // still bound for this draw
    gl.Enable(GL_TEXTURE_2D);
    vertical_.use();
    vertical_.setUniformInt("inputTexture", 0);
    vertical_.setUniformFloat("glowFactor", *glowFactor_);
    vertical_.setUniformFloat("stepV", step);
    setWrap(GL_CLAMP_TO_EDGE);
    drawFullTargetQuad();
    endPass(*renderTexture_, 1);
}

}  // namespace qf
