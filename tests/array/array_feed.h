#pragma once

// Fills an array operator with chosen samples the way the music feed does: the values are
// written straight into a clean ArrayConstant, which is then invalidated and cleaned again,
// so consumers recompute and read exactly these values.

#include <algorithm>
#include <span>
#include <vector>

#include "array/array_constant.h"

namespace qf::testing {

inline void feedSamples(ArrayConstant& target, std::span<const float> samples) {
    target.count().setValue(static_cast<int32_t>(samples.size()));
    target.process();
    std::ranges::copy(samples, target.getArray().data());
    target.invalidate();
    target.clearDirty();
}

inline void feedSamples(ArrayConstant& target, std::initializer_list<float> samples) {
    feedSamples(target, std::span<const float>(samples.begin(), samples.size()));
}

inline std::vector<float> contents(ArrayOperator& op) {
    const auto e = op.getArray().elements();
    return {e.begin(), e.end()};
}

}  // namespace qf::testing
