/*
 * Copies the input into a texture whose size is taken from two parameters before each pass.
 */
#include "render/fx_resize.h"

#include "render/shader_program.h"

namespace qf {

Vec2i fxResize::ownPlannedSize() const {
    // Unless both are constant the size cannot be known ahead, and (0, 0) says so.
    if (!hasConstantValue(*width_p_) || !hasConstantValue(*height_p_)) return {};
    return {width_p_->getValue(), height_p_->getValue()};
}

void fxResize::prepare() {
    resizeWidth_ = width_p_->getValue();
    resizeHeight_ = height_p_->getValue();
}

void fxResize::renderPass() {
    const GLuint picture = source(0).texture();
    if (!holdOutput({resizeWidth_, resizeHeight_})) return;
    // No program runs here, so zero units: the saved texture attributes alone bring the old
    // binding back.
    const Pass pass(*this, *output_,
                    {.attributes = kPassAttributes | GL_VIEWPORT_BIT, .keepBlending = true}, 0);
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    drawFullTargetQuad();
}

}  // namespace qf
