/*
 * Supplies the family's default sizing and zero fill; sizes are settled during invalidation as
 * well as in process().
 */
#include "array/array_operator.h"

#include <algorithm>

namespace qf {

void ArrayOperator::process() {
    resizeToSource();
    spendWork(array_.count());
    std::ranges::fill(array_.elements(), 0.0f);
    clearDirty();
}

void ArrayOperator::invalidate() {
    resizeToSource();
    Operator::invalidate();
}

void ArrayOperator::resizeToSource() {
    const ArrayOperator* source = inputCount() > 0 ? asArray(input(0)) : nullptr;
    resizeArray(source ? source->getCount() : 512);
}

void ArrayOperator::resizeArray(int32_t n) {
    // An unchanged count returns early, so the budget is charged only when storage is really
    // replaced.
    if (n == array_.count()) return;
    holdResultBytes(4 * int64_t{std::max(n, 0)});
    array_.resize(n);
}

ArrayOperator* asArray(Operator* op) {
    return dynamic_cast<ArrayOperator*>(op);
}

}  // namespace qf
