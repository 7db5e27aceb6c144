#include "base/scalar_math.h"

#include <limits>

namespace qf {

int32_t roundToInt(float x) {
    const double shifted = static_cast<double>(x) + 0.5;
    // Converting an out-of-range double is undefined in C++; pin it to the hardware answer.
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0)) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(shifted);
}

void clampFloat(float& v, float lo, float hi) {
    if (lo > v) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
}

void clampInt(int32_t& v, int32_t lo, int32_t hi) {
    if (lo > v) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
}

void clampToByte(int32_t& v) {
    if (v < 0) {
        v = 0;
    } else if (v > 255) {
        v = 255;
    }
}

}  // namespace qf
