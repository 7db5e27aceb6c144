/*
 * Evaluates a straight line from the current values of its two parameters.
 */
#include "spline/spline_line.h"

namespace qf {

Vec3 SplineLine::evaluate(float t) {
    return origin_->getComponents() + direction_->getComponents() * t;
}

}  // namespace qf
