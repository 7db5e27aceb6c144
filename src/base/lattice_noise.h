#pragma once

#include <cstdint>

namespace qf {

// Integer lattice noise in [-1, 1]: a pure hash of its arguments, equal inputs giving equal
// outputs. The coordinates are folded into one lattice index with 32-bit wrap-around, so
// hashNoise3(s, x, y) == hashNoise2(s, x + 57y) and hashNoise4 adds 1539z on top.
float hashNoise2(int32_t seed, int32_t x);
float hashNoise3(int32_t seed, int32_t x, int32_t y);
float hashNoise4(int32_t seed, int32_t x, int32_t y, int32_t z);

}  // namespace qf
