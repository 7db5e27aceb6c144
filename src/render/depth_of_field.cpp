/*
 * Hands the sharp picture, its depth and the blurred picture to one fragment program, together
 * with the focus settings and clip planes packed into a single vector.
 */
#include "render/depth_of_field.h"

#include "platform/gl_helpers.h"
#include "render/render_shaders.h"

namespace qf {

DepthOfField::DepthOfField()
    : SinglePassEffect(2, shaders::depth_of_field_frag, "DepthOfField",
                       {.attributes = kAllAttribBits,
                        .clearOpaqueBlack = true,
                        .disableDepthTest = true,
                        .taps = 3}) {}

SinglePassEffect::PassTextures DepthOfField::passTextures() {
    return {{{{"inputTexture", source(0).texture()},
              {"depthTexture", source(0).depthTexture()},
              {"blurTexture", source(1).texture()}}},
            3};
}

void DepthOfField::setUniforms(const ShaderProgram& program) {
    const Vec2 clip = clipPlanes_->getComponents();
    // The last component is a ratio worked out once per pass: clipPlanes of (1, 101) give 101 /
    // 100 = 1.01.
    const float params[4] = {focusDistance_->getValue(), focusRange_->getValue(), clip.x,
                             clip.y / (clip.y - clip.x)};
    program.setUniformVec4("params", params);
}

}  // namespace qf
