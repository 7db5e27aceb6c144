/*
 * Sends four channel vectors and an offset to a fragment shader as uniforms; the names here must
 * match those the shader declares.
 */
#include "render/channel_mixer.h"

#include "render/render_shaders.h"

namespace qf {

ChannelMixer::ChannelMixer() : SinglePassEffect(1, shaders::channel_mixer_frag, "ChannelMixer") {}

void ChannelMixer::setUniforms(const ShaderProgram& program) {
    program.setUniformVec4Op("mulR", *mulR_);
    program.setUniformVec4Op("mulG", *mulG_);
    program.setUniformVec4Op("mulB", *mulB_);
    program.setUniformVec4Op("mulA", *mulA_);
    program.setUniformVec4Op("add", *add_);
}

}  // namespace qf
