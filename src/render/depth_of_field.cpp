#include "render/depth_of_field.h"

#include "platform/gl_helpers.h"
#include "render/render_shaders.h"

namespace qf {

void DepthOfField::renderPass() {
    if (!program_.built()) program_.build({}, shaders::depth_of_field_frag, {}, "DepthOfField");
    // Read before the output is bound: a merge asked for its texture draws itself and leaves
    // its own destination bound.
    const GLuint sharp = source(0).texture();
    const GLuint depth = source(0).depthTexture();
    const GLuint blurred = source(1).texture();
    if (!holdPooledTexture(renderTexture_, source(0).outputSize())) return;
    beginPass(*renderTexture_,
              {.attributes = kAllAttribBits, .clearOpaqueBlack = true, .disableDepthTest = true});
    bindTextureUnit(0, sharp);
    bindTextureUnit(1, depth);
    bindTextureUnit(2, blurred);
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    program_.setUniformInt("inputTexture", 0);
    program_.setUniformInt("depthTexture", 1);
    program_.setUniformInt("blurTexture", 2);
    const Vec2 clip = clipPlanes_->getComponents();
    const float params[4] = {focusDistance_->getValue(), focusRange_->getValue(), clip.x,
                             clip.y / (clip.y - clip.x)};
    program_.setUniformVec4("params", params);
    drawFullTargetQuad();
    endPass(*renderTexture_, 3);
}

}  // namespace qf
