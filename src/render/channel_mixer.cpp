#include "render/channel_mixer.h"

#include "render/render_shaders.h"

namespace qf {

void ChannelMixer::renderPass() {
    if (!program_.built()) program_.build({}, shaders::channel_mixer_frag, {}, "ChannelMixer");
    const GLuint picture = source(0).texture();
    if (!holdPooledTexture(renderTexture_, source(0).outputSize())) return;
    beginPass(*renderTexture_, {});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    program_.setUniformInt("inputTexture", 0);
    program_.setUniformVec4Op("mulR", *mulR_);
    program_.setUniformVec4Op("mulG", *mulG_);
    program_.setUniformVec4Op("mulB", *mulB_);
    program_.setUniformVec4Op("mulA", *mulA_);
    program_.setUniformVec4Op("add", *add_);
    drawFullTargetQuad();
    endPass(*renderTexture_, 1);
}

}  // namespace qf
