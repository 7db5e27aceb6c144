#include "array/array_constant.h"

#include <algorithm>

#include "array/array_limits.h"

namespace qf {

void ArrayConstant::process() {
    if (!dirty_) return;
    array_.resize(clampArrayCount(count_->getValue()));
    std::ranges::fill(array_.elements(), value_->getValue());
    clearDirty();
}

}  // namespace qf
