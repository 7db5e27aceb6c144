/*
 * Precomputes 256 * (i / 256)^e for each channel and entry, with e taken from the channel's byte.
 */
#include "bitmap/channel_curve_table.h"

#include <cmath>

#include "bitmap/bitmap_math.h"

namespace qf {

ChannelCurveTable::ChannelCurveTable(Color exponents) {
    for (int k = 0; k < 4; ++k) {
        float e = static_cast<float>(bitmap::channel(exponents, k)) / 128.0f;
        // Byte 192 gives 1.5, which becomes 1.5^6, about 11.4, a far darker curve.
        if (e > 1.0f) e = static_cast<float>(std::pow(double(e), double(4.0f * e)));
        for (int32_t i = 0; i < 256; ++i) {
            const float base = static_cast<float>(i) / 256.0f;
            const auto power = static_cast<float>(std::pow(double(base), double(e)));
            tables_[k][i] = static_cast<int32_t>(256.0f * power);
        }
    }
}

}  // namespace qf
