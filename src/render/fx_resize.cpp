#include "render/fx_resize.h"

#include "render/shader_program.h"

namespace qf {

void fxResize::prepare() {
    resizeWidth_ = width_p_->getValue();
    resizeHeight_ = height_p_->getValue();
}

void fxResize::renderPass() {
    const GLuint picture = source(0).texture();
    if (!holdOutput({resizeWidth_, resizeHeight_})) return;
    const Pass pass(*this, *output_,
                    {.attributes = kPassAttributes | GL_VIEWPORT_BIT, .keepBlending = true}, 0);
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    drawFullTargetQuad();
}

}  // namespace qf
