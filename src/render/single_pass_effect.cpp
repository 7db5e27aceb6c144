/*
 * Draws a fragment program over a full-target quad in a fixed order: gather the input textures,
 * take a pooled output, bind, set uniforms, draw, and end the pass with the number of units used.
 */
#include "render/single_pass_effect.h"

namespace qf {

SinglePassEffect::PassTextures SinglePassEffect::passTextures() {
    return {{{{"inputTexture", source(0).texture()}}}, 1};
}

void SinglePassEffect::renderPass() {
    if (!program_.built()) program_.build({}, fragment_, {}, ownerClass_);
    const PassTextures textures = passTextures();
    // Without a pooled output the pass stops here, before beginPass, so there is nothing to end.
    if (!holdPooledTexture(renderTexture_, source(0).outputSize())) return;
    beginPass(*renderTexture_, style_);
    for (int32_t unit = 0; unit < textures.count; ++unit) {
        bindTextureUnit(static_cast<GLenum>(unit),
                        textures.units[static_cast<size_t>(unit)].texture);
    }
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    // Sampler uniforms go to the program in use, so this must follow use().
    for (int32_t unit = 0; unit < textures.count; ++unit) {
        program_.setUniformInt(textures.units[static_cast<size_t>(unit)].sampler, unit);
    }
    setUniforms(program_);
    drawFullTargetQuad();
    endPass(*renderTexture_, textures.count);
}

}  // namespace qf
