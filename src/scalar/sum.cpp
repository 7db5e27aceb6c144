/*
 * Adds up a clipped range of an array input, bringing the array up to date first.
 */
#include "scalar/sum.h"

#include <algorithm>

#include "array/array_operator.h"

namespace qf {

void Sum::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() != 1) return;
    ArrayOperator* source = asArray(input(0));
    if (!source) return;
    if (source->isDirty()) source->process();
    const FloatArray& a = source->getArray();
    const Vec2i range = range_->getComponents();
    // Range (-2, 50) on 32 elements adds indices 0 to 31.
    const int32_t first = std::max(range.x, 0);
    const int32_t end = std::min(range.y, a.count());
    // Zeroed only after the early returns, which keep the previous value.
    value_ = 0.0f;
    spendWork(static_cast<int64_t>(end) - first);
    for (int32_t i = first; i < end; ++i) value_ += a[i];
}

}  // namespace qf
