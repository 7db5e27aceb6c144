/*
 * Components read through to their owner's inputs on each call, while the owner passes process and
 * invalidate on to them.
 */
#include "core/float_adapters.h"

namespace qf {

float FloatAdapter::getValue() {
    if (index_ < owner_->inputCount()) return scalarValue(owner_->input(index_));
    // With two inputs linked, index 2 reads 0.
    return 0.0f;
}

const Operator* FloatAdapter::readsInputsOf() const {
    return owner_;
}

void FloatAdapterBase::process() {
    for (int i = 0; i < componentCount(); ++i) component(i)->process();
}

void FloatAdapterBase::invalidate() {
    ++revision_;
    dirty_ = true;
    for (int i = 0; i < componentCount(); ++i) component(i)->invalidate();
}

}  // namespace qf
