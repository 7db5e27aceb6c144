#include "render/post_effect.h"

#include "core/demo_context.h"
#include "platform/gl_helpers.h"
#include "render/render_visit.h"
#include "render/shader_program.h"

namespace qf {

bool usablePooledSize(Vec2i size) {
    return size.x > 0 && size.y > 0 && size.x <= kMaxTextureSide && size.y <= kMaxTextureSide;
}

bool holdPooledTexture(RenderTexture*& held, Vec2i size) {
    if (held && held->size() != size) releaseHeld(held);
    if (!usablePooledSize(size)) return false;
    if (!held) held = RenderTexturePool::instance().acquire(size, false);
    return true;
}

void PostEffect::process() {
    clearDirty();
    const RenderVisit visit;
    if (!visit.allowed() || inputCount() != inputCount_) return;
    for (int32_t i = 0; i < inputCount_; ++i)
        if (!asRender(input(i))) return;
    for (int32_t i = 0; i < inputCount_; ++i) source(i).process();
    prepare();
    renderPass();
}

void PostEffect::beginPass(RenderTexture& output, const PassStyle& style) {
    output.bind();
    gl.PushAttrib(style.attributes);
    if (style.clearOpaqueBlack) gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_LIGHTING);
    if (!style.keepBlending) gl.Disable(GL_BLEND);
    if (style.disableDepthTest) gl.Disable(GL_DEPTH_TEST);
    // The texture matrix is per unit; the pass pushes and pops the one of unit 0.
    gl.ActiveTexture(GL_TEXTURE0);
    pushMatrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
}

void PostEffect::endPass(RenderTexture& output, int32_t boundUnits) const {
    if (boundUnits > 0) {
        gl.UseProgram(0);
        unbindTextureUnits(boundUnits);
    }
    popMatrixStacks();
    gl.PopAttrib();
    output.resolve(*context());
}

void PostEffect::setWrap(GLint mode) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace qf
