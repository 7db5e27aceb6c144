/*
 * Gathers the scalar input, the kind and two vectors into one flat record of floats, rebuilt
 * whenever the operator is dirty.
 */
#include "array/array_interpolation_trigger.h"

#include <algorithm>

#include "core/float_operator.h"

namespace qf {

void ArrayInterpolationTrigger::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() != 1) {
        // Without exactly one input the whole record reads as zeros, kind and vectors included.
        std::ranges::fill(array_.elements(), 0.0f);
        return;
    }
    const Vec4 a = a_->getComponents();
    const Vec4 b = b_->getComponents();
    const float record[kRecordSize] = {scalarValue(input(0)),
                                       static_cast<float>(kind_->getValue()),
                                       a.x,
                                       a.y,
                                       a.z,
                                       a.w,
                                       b.x,
                                       b.y,
                                       b.z,
                                       b.w};
    // Fits because the array is built with kRecordSize elements and resizeToSource() does nothing
    // here.
    std::ranges::copy(record, array_.data());
}

}  // namespace qf
