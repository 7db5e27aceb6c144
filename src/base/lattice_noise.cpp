#include "base/lattice_noise.h"

namespace qf {

namespace {

// All arithmetic is unsigned so that the 32-bit wrap-around the values depend on is defined.
uint32_t latticeIndex(int32_t seed, int32_t x) {
    return 137u * static_cast<uint32_t>(seed) + static_cast<uint32_t>(x);
}

float hashIndex(uint32_t n) {
    n = (n << 13) ^ n;
    const uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    // Exact in double (m < 2^31), so the value is rounded to float once; m = 2^31 - 1
    // lands on exactly -1.
    return static_cast<float>(1.0 - static_cast<double>(m) / 1073741824.0);
}

}  // namespace

float hashNoise2(int32_t seed, int32_t x) {
    return hashIndex(latticeIndex(seed, x));
}

float hashNoise3(int32_t seed, int32_t x, int32_t y) {
    return hashIndex(latticeIndex(seed, x) + 57u * static_cast<uint32_t>(y));
}

float hashNoise4(int32_t seed, int32_t x, int32_t y, int32_t z) {
    return hashIndex(latticeIndex(seed, x) + 57u * static_cast<uint32_t>(y) +
                     1539u * static_cast<uint32_t>(z));
}

}  // namespace qf
