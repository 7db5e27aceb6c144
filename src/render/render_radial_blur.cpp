#include "render/render_radial_blur.h"

#include "render/render_shaders.h"

namespace qf {

float blurStep(int32_t texelCount) {
    return texelCount == 0 ? 0.0f : 1.0f / static_cast<float>(texelCount);
}

void RenderRadialBlur::prepare() {
    if (!program_.built())
        program_.build({}, shaders::render_radial_blur_frag, {}, "RenderRadialBlur");
}

void RenderRadialBlur::renderPass() {
    const GLuint picture = source(0).texture();
    if (!holdPooledTexture(renderTexture_, source(0).outputSize())) return;
    beginPass(*renderTexture_, {});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    program_.setUniformInt("inputTexture", 0);
    program_.setUniformFloat("glowFactor", *glowFactor_);
    program_.setUniformFloat("stepV", blurStep(texelCount_->getValue()));
    program_.setUniformVec2("center", *center_);
    program_.setUniformFloat("scale", *scale_);
    program_.setUniformFloat("bias", *bias_);
    setWrap(GL_CLAMP);
    drawFullTargetQuad();
    endPass(*renderTexture_, 1);
}

}  // namespace qf
