/*
 * A step function of one input; a NaN on either side fails the comparison and gives 0.
 */
#include "scalar/threshold.h"

namespace qf {

void Threshold::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() != 1) return;
    const float v = scalarValue(input(0));
    value_ = threshold_->getValue() < v ? 1.0f : 0.0f;
}

}  // namespace qf
