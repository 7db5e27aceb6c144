#pragma once

#include <cstdint>
#include <limits>

namespace qf {

// The value of pi the content was authored with; degree conversions and angle results use
// it rather than the exact value.
inline constexpr float PI = 3.1416f;

// x + 0.5 in double precision, truncated toward zero: 2.5 gives 3, but -2.5 gives -2 and
// -1.7 gives -1. NaN and results outside int32 give INT32_MIN, as the processor's
// truncating conversion does.
int32_t roundToInt(float x);

// v truncated toward zero. NaN and values outside int32 give INT32_MIN, the processor's
// "integer indefinite", without the undefined conversion. Floats convert to double exactly.
inline int32_t truncToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// In place: lo if lo > v, otherwise hi if v > hi. With lo > hi the lower bound wins below
// it; a NaN stays NaN.
void clampFloat(float& v, float lo, float hi);
void clampInt(int32_t& v, int32_t lo, int32_t hi);
// In place, to 0..255.
void clampToByte(int32_t& v);

// Zero counts as a power of two.
inline bool isPowerOfTwo(uint32_t n) {
    return (n & (n - 1)) == 0;
}

}  // namespace qf
