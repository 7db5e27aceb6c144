#include "render/fx_ps2_blur.h"

#include "render/render_radial_blur.h"
#include "render/render_shaders.h"

namespace qf {

void fxPS2Blur::prepare() {
    if (!program_.built()) program_.build({}, shaders::fx_ps2_blur_frag, {}, "fxPS2Blur");
}

void fxPS2Blur::blurPass(RenderTexture& output, GLuint picture, float stepH, float stepV) {
    beginPass(output, {});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    program_.setUniformInt("inputTexture", 0);
    program_.setUniformFloat("glowFactor", *glowFactor_);
    program_.setUniformFloat("stepH", stepH);
    program_.setUniformFloat("stepV", stepV);
    setWrap(GL_CLAMP_TO_EDGE);
    drawFullTargetQuad();
    endPass(output, 1);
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
    blurPass(*horizontalResult, picture, step, 0.0f);

    holdPooledTexture(renderTexture_, size);
    const GLuint horizontal = horizontalResult->colorTexture();
    releaseHeld(horizontalResult);  // still bound for this draw
    blurPass(*renderTexture_, horizontal, 0.0f, step);
}

}  // namespace qf
