/*
 * Sets the front material, and optionally colour tracking and blending, around the drawing of each
 * input. Inputs are processed first and drawn under a guard of their own; in the setup pass, or
 * when the attributes cannot be saved, they are drawn without any of it.
 */
#include "scene/material.h"

#include "platform/gl_accepts.h"
#include "platform/gl_helpers.h"

namespace qf {

namespace {

void frontMaterial(GLenum name, ColorOperator& colour) {
    float value[4];
    colorToFloats(colour.getComponents(), value);
    gl.Materialfv(GL_FRONT, name, value);
}

}  // namespace

void Material::draw(SceneRenderContext& ctx) {
    for (Operator* in : inputs()) {
        processIfDirty(in);
        GlStateGuard state;
        if (ctx.pass == kSetupPass || !state.attributes(kAllAttribBits)) {
            drawInput(in, ctx);
            continue;
        }
        frontMaterial(GL_AMBIENT, *ambient_);
        frontMaterial(GL_DIFFUSE, *diffuse_);
        frontMaterial(GL_SPECULAR, *specular_);
        frontMaterial(GL_EMISSION, *emission_);
        const float shininess = shininess_->getValue();
        if (glAcceptsShininess(shininess)) gl.Materialf(GL_FRONT, GL_SHININESS, shininess);
        if (colorMaterial_->getValue() != 0) {
            // Set before enabling: GL tracks ambient and diffuse by default, so enabling first
            // would overwrite the ambient colour with the current colour.
            gl.ColorMaterial(GL_FRONT, GL_DIFFUSE);
            gl.Enable(GL_COLOR_MATERIAL);
        }
        // A zero flag does not disable blending; blending that is already on carries on.
        if (blend_->getValue() != 0) {
            const GLint srcRgb = blendSrcRgb_->getValue(), dstRgb = blendDstRgb_->getValue();
            const GLint srcAlpha = blendSrcAlpha_->getValue(),
                        dstAlpha = blendDstAlpha_->getValue();
            if (glAcceptsBlendFactors(srcRgb, dstRgb, srcAlpha, dstAlpha))
                gl.BlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                                     static_cast<GLenum>(srcAlpha), static_cast<GLenum>(dstAlpha));
            // Refused factors leave the earlier blend function in use.
            gl.Enable(GL_BLEND);
        }
        drawInput(in, ctx);
    }
}

}  // namespace qf
