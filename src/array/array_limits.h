#pragma once

#include <cstdint>

#include "core/field_limits.h"

namespace qf {

// An element count taken from a parameter: at most kMaxArrayCount; negative counts read as 0.
inline int32_t clampArrayCount(int32_t n) {
    return n < 0 ? 0 : (n > kMaxArrayCount ? kMaxArrayCount : n);
}

}  // namespace qf
