/*
 * Evaluates the input at a remapped parameter and moves the resulting point by a matrix. process
 * caches the matrix and time factors, so evaluate runs it first.
 */
#include "spline/spline_transform.h"

namespace qf {

void SplineTransform::process() {
    if (!dirty_) return;
    clearDirty();
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return;
    if (source->isDirty()) source->process();
    const Vec4 translation = translation_->getComponents();
    const Vec4 scale = scale_->getComponents();
    matrix_ = Matrix4::compose({translation.x, translation.y, translation.z},
                               rotation_->getComponents(), {scale.x, scale.y, scale.z});
    timeScale_ = scale.w;
    timeOffset_ = translation.w;
}

Vec3 SplineTransform::evaluate(float t) {
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return {};
    process();
    // The remap comes before the input is read: time scale 2 and offset 1 turn t = 3 into 7.
    return Matrix4::transformPoint(matrix_, source->evaluate(timeScale_ * t + timeOffset_));
}

}  // namespace qf
