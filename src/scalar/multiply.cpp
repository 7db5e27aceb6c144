/*
 * Dirty is cleared even with fewer than two inputs, so the kept value counts as current.
 */
#include "scalar/multiply.h"

namespace qf {

void Multiply::process() {
    if (!dirty_) return;
    if (inputCount() >= 2) {
        value_ = 1.0f;
        for (Operator* in : inputs()) value_ *= scalarValue(in);
    }
    clearDirty();
}

}  // namespace qf
