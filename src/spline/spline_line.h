#pragma once

#include "core/vector_parameters.h"
#include "spline/spline_operator.h"

namespace qf {

// origin + direction * t. It keeps no state: both parameters are read at every call.
class SplineLine : public SplineOperator {
public:
    int32_t getType() const override { return type_id::SplineLine; }
    Vec3 evaluate(float t) override;

    Vector3FloatOperator& origin() { return *origin_; }
    Vector3FloatOperator& direction() { return *direction_; }

private:
    Vector3FloatOperator* origin_ = bind<Vector3FloatOperator>("origin");
    Vector3FloatOperator* direction_ = bind<Vector3FloatOperator>("direction");
};

}  // namespace qf
