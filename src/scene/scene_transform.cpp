#include "scene/scene_transform.h"

namespace qf {

void drawWithModelMatrix(Operator* input, const Matrix4& model, const Vec3& scale,
                         SceneRenderContext& ctx) {
    const Vec3 savedScale = ctx.scale;
    ctx.scale = {savedScale.x * scale.x, savedScale.y * scale.y, savedScale.z * scale.z};
    {
        // A Camera below leaves the texture matrix selected; the guard's pop selects the
        // modelview again.
        GlStateGuard state;
        if (state.matrix(GL_MODELVIEW)) gl.MultMatrixf(model.m);
        SceneOperator::drawInput(input, ctx);
    }
    ctx.scale = savedScale;
}

void SceneTransform::process() {
    clearDirty();
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    // T(translation)·T(pivot)·R·T(-pivot)·T(pivot)·S·T(-pivot), left to right, as MeshTransform
    // multiplies it, so both round alike.
    modelMatrix_ =
        Matrix4::composeAboutPivot(translation_->getComponents(), rotation_->getComponents(),
                                   scale_->getComponents(), pivot_->getComponents());
}

void SceneTransform::draw(SceneRenderContext& ctx) {
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    drawWithModelMatrix(input(0), modelMatrix_, scale_->getComponents(), ctx);
}

}  // namespace qf
