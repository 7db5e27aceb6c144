#pragma once

#include "base/matrix4.h"
#include "core/vector_parameters.h"
#include "spline/spline_operator.h"

namespace qf {

// An affine copy of its input with a linear time remap: the point of the input at
// scale.w * t + translation.w, under T(translation.xyz)·R(rotation)·S(scale.xyz).
class SplineTransform : public SplineOperator {
public:
    int32_t getType() const override { return type_id::SplineTransform; }
    void process() override;
    Vec3 evaluate(float t) override;

    Vector4FloatOperator& translation() { return *translation_; }
    Vector3FloatOperator& rotation() { return *rotation_; }
    Vector4FloatOperator& scale() { return *scale_; }

private:
    Vector4FloatOperator* translation_ = bind<Vector4FloatOperator>("translation");
    Vector3FloatOperator* rotation_ = bind<Vector3FloatOperator>("rotation");
    Vector4FloatOperator* scale_ = bind<Vector4FloatOperator>("scale");

    Matrix4 matrix_;
    float timeScale_ = 1.0f;
    float timeOffset_ = 0.0f;
};

}  // namespace qf
