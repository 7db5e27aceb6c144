#include "scalar/sub.h"

namespace qf {

void Sub::process() {
    if (!dirty_) return;
    value_ = 0.0f;
    if (inputCount() == 2) {
        const float a = scalarValue(input(0));  // input 0 is read first
        const float b = scalarValue(input(1));
        value_ = a - b;
    }
    clearDirty();
}

}  // namespace qf
