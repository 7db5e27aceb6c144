#include "render/fx_ps2_blur.h"

#include "render/drawing_context.h"
#include "render/render_radial_blur.h"
#include "render/render_shaders.h"

namespace qf {

ShaderProgram& fxPS2Blur::program() const {
    ShaderProgram& program = drawingOf(*this).programs.slot("fxPS2Blur");
    if (!program.built()) program.build({}, shaders::fx_ps2_blur_frag, {}, "fxPS2Blur");
    return program;
}

void fxPS2Blur::prepare() {
    program();
}

void fxPS2Blur::blurPass(RenderTexture& output, GLuint picture, float stepH, float stepV) {
    const ShaderProgram& blur = program();
    const Pass pass(*this, output, {.taps = 19}, 1);
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    blur.use();
    blur.setUniformInt("inputTexture", 0);
    blur.setUniformFloat("glowFactor", *glowFactor_);
    blur.setUniformFloat("stepH", stepH);
    blur.setUniformFloat("stepV", stepV);
    setWrap(GL_CLAMP_TO_EDGE);
    drawFullTargetQuad();
}

void fxPS2Blur::renderPass() {
    const Vec2i size = source(0).outputSize();
    const float step = blurStep(texelCount_->getValue());

    // The horizontal result lives in a texture held for this frame only: the vertical pass
    // gives it back to the pool as soon as it is bound.
    const GLuint picture = source(0).texture();
    if (!holdOutput(size)) return;  // the memory of both is reported there
    PooledTexture horizontalResult;
    holdPooledTexture(drawingOf(*this).textures, horizontalResult, size);
    blurPass(*horizontalResult, picture, step, 0.0f);

    const GLuint horizontal = horizontalResult->colorTexture();
    horizontalResult.reset();  // still bound for this draw
    blurPass(*output_, horizontal, 0.0f, step);
}

}  // namespace qf
