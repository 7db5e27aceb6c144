/*
 * Narrows an operator to a spline by a run-time type check.
 */
#include "spline/spline_operator.h"

namespace qf {

SplineOperator* asSpline(Operator* op) {
    return dynamic_cast<SplineOperator*>(op);
}

}  // namespace qf
