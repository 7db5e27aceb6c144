#pragma once

#include "spline/spline_operator.h"

namespace qf {

// The sum of all its input curves, in input order; (0, 0, 0) without inputs. Inputs that are
// not splines add nothing.
class SplineAdd : public SplineOperator {
public:
    int32_t getType() const override { return type_id::SplineAdd; }
    void process() override;
    Vec3 evaluate(float t) override;
};

}  // namespace qf
