/*
 * Runs the common course of a post effect: check the inputs, process them, let the subclass
 * prepare and render, then announce the picture. Subclasses take their output from the pool
 * through holdOutput and draw inside a Pass, whose lifetime brackets the GL state changes. The
 * output stays held between frames while its size is unchanged.
 */
#include "render/post_effect.h"

#include "core/demo_context.h"
#include "core/resource_meter.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "render/drawing_context.h"

namespace qf {

bool holdPooledTexture(RenderTexturePool& pool, PooledTexture& held, Vec2i size) {
    // The old texture goes back before another is acquired, so the two are not held together.
    if (held && held->size() != size) held.reset();
    if (!usablePooledSize(size)) return false;
    if (!held) held = pool.acquire(size, false);
    return true;
}

bool PostEffect::holdOutput(Vec2i size) {
    holdTextures(size, textures_);
    return holdPooledTexture(drawingOf(*this).textures, output_, size);
}

// An effect with two textures counts the bytes of both; a wrong input count or unusable size
// counts as 0.
int64_t PostEffect::plannedResultBytes() const {
    if (inputCount() != inputCount_) return 0;
    const Vec2i size = plannedSize();
    return usablePooledSize(size) ? textures_ * RenderTexture::bytesFor(size, false, 0) : 0;
}

void PostEffect::process() {
    const GlDrawer drawer(*this);
    // Cleared ahead of the early returns, so a refused visit or a wrong input leaves the node
    // clean too.
    clearDirty();
    const RenderVisit visit(drawingOf(*this).visits);
    if (!visit.allowed() || inputCount() != inputCount_) return;
    // All inputs are checked before the first is processed, which also makes source() valid in the
    // subclass hooks.
    for (int32_t i = 0; i < inputCount_; ++i)
        if (!asRender(input(i))) return;
    for (int32_t i = 0; i < inputCount_; ++i) source(i).process();
    prepare();
    renderPass();
    // Empty when the size was unusable; then there is no picture to announce.
    if (output_) drawingOf(*this).pictureComplete(*this, output_->colorTexture());
}

PostEffect::Pass::Pass(const PostEffect& effect, RenderTexture& output, const PassStyle& style,
                       int32_t boundUnits)
    : effect_(effect), output_(output), boundUnits_(boundUnits) {
    effect.spendDrawing(DrawingCost::kPerPass + DrawingCost::kPerDraw +
                        DrawingCost::pass(output.width(), output.height(), style.taps));
    output.bind();
    state_.attributes(style.attributes);
    if (style.clearOpaqueBlack) gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_LIGHTING);
    if (!style.keepBlending) gl.Disable(GL_BLEND);
    if (style.disableDepthTest) gl.Disable(GL_DEPTH_TEST);
    // The texture matrix is per unit; the pass saves the one of unit 0.
    gl.ActiveTexture(GL_TEXTURE0);
    state_.matrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    // gluOrtho2D multiplies the current matrix, so it relies on the identity just set by
    // matrixStacks.
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
}

PostEffect::Pass::~Pass() {
    if (boundUnits_ > 0) {
        gl.UseProgram(0);
        unbindTextureUnits(boundUnits_);
    }
    // Restored by hand because the guard member would otherwise do it only after resolve had run.
    state_.restore();
    output_.resolve(*effect_.context());
}

void PostEffect::setWrap(GLint mode) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace qf
