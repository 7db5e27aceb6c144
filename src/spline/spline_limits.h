#pragma once

// Caps on the counts spline parameters may ask for (core/field_limits.h).

#include <cstdint>

#include "core/field_limits.h"

namespace qf {

// n clamped to 0..hi; negative counts read as 0.
inline int32_t clampCount(int32_t n, int32_t hi) {
    return n < 0 ? 0 : (n > hi ? hi : n);
}

}  // namespace qf
