#include "scalar/switch_float.h"

namespace qf {

void SwitchFloat::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() == 0) return;
    // Compared unsigned, so a negative index selects the last input as well.
    auto i = static_cast<uint32_t>(index_->getValue());
    const auto n = static_cast<uint32_t>(inputCount());
    if (i >= n) i = n - 1;
    value_ = scalarValue(input(static_cast<int32_t>(i)));
}

}  // namespace qf
