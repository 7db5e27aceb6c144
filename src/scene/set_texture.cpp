/*
 * Binds a texture around the drawing of a subtree in the final pass, and records the unit's
 * coordinate set in the context for the operators below. Other passes, and a missing texture or
 * unusable unit, draw the subtree directly.
 */
#include "scene/set_texture.h"

#include "platform/gl_accepts.h"
#include "render/render_operator.h"

namespace qf {

void SetTexture::draw(SceneRenderContext& ctx) {
    if (inputCount() != 2) return;
    if (dirty_) process();
    Operator* scene = input(0);
    if (ctx.pass != kFinalPass) {
        drawInput(scene, ctx);
        return;
    }
    RenderOperator* source = asRender(input(1));
    const GLuint texture = source ? source->texture() : 0;
    const int32_t unit = textureUnit_->getValue();
    GlStateGuard state;
    if (texture == 0 || unit < 0 || unit >= static_cast<int32_t>(ctx.textureUnits.size()) ||
        !state.attributes(GL_TEXTURE_BIT)) {
        drawInput(scene, ctx);
        return;
    }
    const GLenum glUnit = GL_TEXTURE0 + static_cast<GLenum>(unit);
    state.activeTexture();
    gl.ActiveTexture(glUnit);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    for (const auto& [name, mode] : {std::pair{GL_TEXTURE_WRAP_S, wrapS_->getValue()},
                                     std::pair{GL_TEXTURE_WRAP_T, wrapT_->getValue()}}) {
        // Wrap modes belong to the texture object, so they outlast this draw; a rejected value
        // leaves the earlier mode.
        if (glAcceptsTextureParameter(name, mode)) gl.TexParameteri(GL_TEXTURE_2D, name, mode);
    }

    // The guard restores GL state only, so the context's records are saved and put back by hand.
    const auto savedUnits = ctx.textureUnits;
    TextureUnitRecord& record = ctx.textureUnits[static_cast<size_t>(unit)];
    record.enabled = true;
    record.uvSet = uvSet_->getValue();
    drawInput(scene, ctx);
    ctx.textureUnits = savedUnits;

    // The subtree may have left another unit active.
    gl.ActiveTexture(glUnit);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace qf
