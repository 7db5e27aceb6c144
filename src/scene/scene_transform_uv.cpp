#include "scene/scene_transform_uv.h"

namespace qf {

void SceneTransformUV::process() {
    clearDirty();
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    activeUnit_ = textureUnit_->getValue();
    uvMatrix_ = Matrix4::compose(translation_->getComponents(), rotation_->getComponents(),
                                 scale_->getComponents());
}

void SceneTransformUV::draw(SceneRenderContext& ctx) {
    if (inputCount() != 1) return;
    processIfDirty(input(0));

    // Units pushed, lowest first; a unit GL does not have gets no matrix.
    GLint unitCount = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_COORDS, &unitCount);
    int32_t units[2];
    int count = 0;
    if (activeUnit_ < 0) {
        units[count++] = 0;
        units[count++] = 1;
    } else if (activeUnit_ < unitCount) {
        units[count++] = activeUnit_;
    }

    GlStateGuard state;
    state.matrixMode();
    state.activeTexture();
    GLint matrixMode = GL_MODELVIEW;
    gl.GetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (int i = 0; i < count; ++i)
        if (state.textureMatrix(static_cast<GLenum>(units[i]))) gl.MultMatrixf(uvMatrix_.m);
    // The subtree runs with the last pushed unit active, as the state it was set up in.
    gl.MatrixMode(static_cast<GLenum>(matrixMode));

    drawInput(input(0), ctx);
}

}  // namespace qf
