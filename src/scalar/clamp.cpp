/*
 * Recomputes only while dirty, starting from min so that any input count but one yields min.
 */
#include "scalar/clamp.h"

#include "base/scalar_math.h"

namespace qf {

void Clamp::process() {
    if (!dirty_) return;
    value_ = min_->getValue();
    if (inputCount() == 1) {
        value_ = scalarValue(input(0));
        clampFloat(value_, min_->getValue(), max_->getValue());
    }
    clearDirty();
}

}  // namespace qf
