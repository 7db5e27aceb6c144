#include "array/array_operator.h"

#include <algorithm>

namespace qf {

void ArrayOperator::process() {
    resizeToSource();
    std::ranges::fill(array_.elements(), 0.0f);
    clearDirty();
}

void ArrayOperator::invalidate() {
    resizeToSource();
    Operator::invalidate();
}

void ArrayOperator::resizeToSource() {
    const ArrayOperator* source = inputCount() > 0 ? asArray(input(0)) : nullptr;
    array_.resize(source ? source->getCount() : 512);
}

ArrayOperator* asArray(Operator* op) {
    return dynamic_cast<ArrayOperator*>(op);
}

}  // namespace qf
