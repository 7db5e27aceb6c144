/*
 * Fills the array with one value when dirty; planning and resizing clamp the count alike.
 */
#include "array/array_constant.h"

#include <algorithm>

#include "array/array_limits.h"

namespace qf {

int64_t ArrayConstant::plannedResultBytes() const {
    // Four bytes per float: a constant count of 512 plans 2048.
    return hasConstantValue(*count_) ? 4 * int64_t{clampArrayCount(count_->getValue())} : 0;
}

void ArrayConstant::process() {
    if (!dirty_) return;
    resizeArray(clampArrayCount(count_->getValue()));
    spendWork(array_.count());
    std::ranges::fill(array_.elements(), value_->getValue());
    clearDirty();
}

}  // namespace qf
