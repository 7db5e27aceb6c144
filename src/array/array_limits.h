#pragma once

#include <cstdint>

namespace qf {

// Largest element count an array operator takes from its parameters (about 1M floats, 4 MB).
// The content uses at most a few thousand; the cap keeps a hostile count from allocating
// absurd memory. Negative counts read as 0.
inline constexpr int32_t kMaxArrayCount = 1 << 20;

inline int32_t clampArrayCount(int32_t n) {
    return n < 0 ? 0 : (n > kMaxArrayCount ? kMaxArrayCount : n);
}

}  // namespace qf
