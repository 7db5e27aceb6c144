#pragma once

#include "base/vector.h"
#include "core/operator.h"

namespace qf {

// Base of the spline family: a curve, a function from a parameter t to a point. Consumers
// call only evaluate, as often as they like and at any t; each operator brings itself up to
// date inside it. An operator that cannot produce a point (wrong inputs, an empty range)
// returns (0, 0, 0).
class SplineOperator : public Operator {
public:
    virtual Vec3 evaluate(float t) = 0;
};

// The spline behind an operator, or null when it is not one: a stream that wires, say, a mesh
// where a spline belongs reads as "no input".
SplineOperator* asSpline(Operator* op);

}  // namespace qf
