/*
 * Hands the bound parameters to a one-input shader pass; the tap step is the one value computed
 * here, from the texel count.
 */
#include "render/render_radial_blur.h"

#include "render/render_shaders.h"

namespace qf {

// A count of 256 gives 0.00390625; a negative count gives a negative step.
float blurStep(int32_t texelCount) {
    return texelCount == 0 ? 0.0f : 1.0f / static_cast<float>(texelCount);
}

RenderRadialBlur::RenderRadialBlur()
    : SinglePassEffect(1, shaders::render_radial_blur_frag, "RenderRadialBlur", {.taps = 19}) {}

void RenderRadialBlur::setUniforms(const ShaderProgram& program) {
    program.setUniformFloat("glowFactor", *glowFactor_);
    program.setUniformFloat("stepV", blurStep(texelCount_->getValue()));
    program.setUniformVec2("center", *center_);
    program.setUniformFloat("scale", *scale_);
    program.setUniformFloat("bias", *bias_);
    setWrap(GL_CLAMP);
}

}  // namespace qf
