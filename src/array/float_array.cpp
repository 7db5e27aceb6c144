/*
 * Owns the float storage, reallocating only when the count changes and freeing the old block
 * first.
 */
#include "array/float_array.h"

namespace qf {

FloatArray::FloatArray(int32_t n) {
    resize(n);
}

void FloatArray::resize(int32_t n) {
    if (n < 0) n = 0;
    if (n == count_) return;
    data_.reset();
    count_ = n;
    if (n > 0) data_ = std::make_unique<float[]>(static_cast<size_t>(n));  // zero-filled
}

}  // namespace qf
