/*
 * Draws an effect in one pass: it finds or builds the shared program, collects the input textures,
 * secures an output, then binds, sets uniforms and draws.
 */
#include "render/single_pass_effect.h"

#include "render/drawing_context.h"

namespace qf {

SinglePassEffect::PassTextures SinglePassEffect::passTextures() {
    return {{{{"inputTexture", source(0).texture()}}}, 1};
}

void SinglePassEffect::renderPass() {
    ShaderProgram& program = drawingOf(*this).programs.slot(ownerClass_);
    // The empty vertex source leaves vertices to the fixed-function pipeline.
    if (!program.built()) program.build({}, fragment_, {}, ownerClass_);
    const PassTextures textures = passTextures();
    if (!holdOutput(source(0).outputSize())) return;
    const Pass pass(*this, *output_, style_, textures.count);
    for (int32_t unit = 0; unit < textures.count; ++unit) {
        bindTextureUnit(static_cast<GLenum>(unit),
                        textures.units[static_cast<size_t>(unit)].texture);
    }
    gl.Enable(GL_TEXTURE_2D);
    program.use();
    // A sampler takes the unit's index, not the texture's name.
    for (int32_t unit = 0; unit < textures.count; ++unit) {
        program.setUniformInt(textures.units[static_cast<size_t>(unit)].sampler, unit);
    }
    setUniforms(program);
    drawFullTargetQuad();
}

}  // namespace qf
