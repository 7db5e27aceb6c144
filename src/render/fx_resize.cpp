/*
 * Copies the input's picture into a pooled texture whose size is read from two parameters before
 * each pass.
 */
#include "render/fx_resize.h"

#include "render/shader_program.h"

namespace qf {

void fxResize::prepare() {
    resizeWidth_ = width_p_->getValue();
    resizeHeight_ = height_p_->getValue();
}

void fxResize::renderPass() {
    const GLuint picture = source(0).texture();
    if (!holdPooledTexture(renderTexture_, {resizeWidth_, resizeHeight_})) return;
    beginPass(*renderTexture_,
              {.attributes = kPassAttributes | GL_VIEWPORT_BIT, .keepBlending = true});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    drawFullTargetQuad();
    // No program was used, so 0 skips that cleanup; the popped attributes restore the texture
    // binding.
    endPass(*renderTexture_, 0);
}

}  // namespace qf
