/*
 * Adds up the points its spline inputs give for one parameter; evaluate first runs process, which
 * updates those inputs when this operator is dirty.
 */
#include "spline/spline_add.h"

namespace qf {

void SplineAdd::process() {
    if (inputCount() == 0 || !dirty_) return;
    for (Operator* in : inputs()) {
        if (SplineOperator* spline = asSpline(in)) spline->process();
    }
    clearDirty();
}

Vec3 SplineAdd::evaluate(float t) {
    process();
    Vec3 sum;
    for (Operator* in : inputs()) {
        if (SplineOperator* spline = asSpline(in)) sum += spline->evaluate(t);
    }
    return sum;
}

}  // namespace qf
