#pragma once

#include <vector>

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "spline/spline_operator.h"

namespace qf {

// A B-spline through pseudo-random control points laid out along an axis, on the uniform knot
// vector knotOffset, knotOffset + 1, ... The basis sums to 1 for
// knotOffset + order - 1 <= t < knotOffset + pointCount and fades to (0, 0, 0) outside.
class SplineNoise : public SplineOperator {
public:
    SplineNoise() { controlPoints_.reserve(12); }
    int32_t getType() const override { return type_id::SplineNoise; }
    void process() override;
    Vec3 evaluate(float t) override;

    IntOperator& order() { return *order_; }
    FloatOperator& knotOffset() { return *knotOffset_; }
    Vector3FloatOperator& direction() { return *direction_; }
    FloatOperator& spacing() { return *spacing_; }
    Vector3FloatOperator& amplitude() { return *amplitude_; }
    IntOperator& seed() { return *seed_; }
    IntOperator& pointCount() { return *pointCount_; }

    const std::vector<Vec3>& controlPoints() const { return controlPoints_; }
    const std::vector<float>& knots() const { return knots_; }

private:
    IntOperator* order_ = bind<IntOperator>("order");
    FloatOperator* knotOffset_ = bind<FloatOperator>("knotOffset");
    Vector3FloatOperator* direction_ = bind<Vector3FloatOperator>("direction");
    FloatOperator* spacing_ = bind<FloatOperator>("spacing");
    Vector3FloatOperator* amplitude_ = bind<Vector3FloatOperator>("amplitude");
    IntOperator* seed_ = bind<IntOperator>("seed");
    IntOperator* pointCount_ = bind<IntOperator>("pointCount");

    std::vector<Vec3> controlPoints_;
    std::vector<float> knots_;  // pointCount + 2 * order values, spacing 1
    int32_t builtOrder_ = 0;    // the clamped order the knots were built for; 0: no curve
};

}  // namespace qf
