#pragma once

#include <array>
#include <cstdint>

#include "base/color.h"

namespace qf {

// Per-channel response curves (r, g, b, a), each 256 entries in 0..256, built from one colour
// whose bytes give each channel's exponent: byte / 128, so 128 is the identity (entry i = i)
// and 0 makes every entry 256. Exponents above 1 are steepened to e^(4e).
class ChannelCurveTable {
public:
    explicit ChannelCurveTable(Color exponents);

    // Channel k (0 r, 1 g, 2 b, 3 a), entry i (0..255).
    int32_t at(int k, int32_t i) const { return tables_[k][i]; }
    const std::array<int32_t, 256>& channel(int k) const { return tables_[k]; }

private:
    std::array<std::array<int32_t, 256>, 4> tables_;
};

}  // namespace qf
