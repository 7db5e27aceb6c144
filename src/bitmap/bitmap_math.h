#pragma once

// Integer and float helpers shared by the bitmap classes (private to the family). Settings come
// from streams and links, so products of them may overflow: they wrap around in 32 bits as the
// images were authored with, and float-to-int conversions out of range give INT32_MIN.

#include <cstdint>

#include "base/color.h"
#include "base/scalar_math.h"

namespace qf::bitmap {

inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// A position or size in 1/256 of an image side: v * extent / 256, truncating toward zero.
inline int32_t scale256(int32_t v, int32_t extent) {
    return wrapMul(v, extent) / 256;
}

inline uint8_t lowByte(int32_t v) {
    return static_cast<uint8_t>(v);
}

inline uint8_t channel(const Color& c, int k) {
    switch (k) {
        case 0:
            return c.r;
        case 1:
            return c.g;
        case 2:
            return c.b;
        default:
            return c.a;
    }
}

// The integer "over" of colour s with coverage alpha (0..255) onto d. With alpha 0 the colour
// of s has no effect, and only d's alpha changes (a transparent d becomes alpha 1).
inline Color compositeOver(Color s, uint32_t alpha, Color d) {
    const uint32_t covered = ((255u - alpha) * (255u - d.a)) >> 8;
    const uint32_t outA = 255u - covered;
    const uint32_t e = outA == 0 ? 0u : (alpha * 255u) / outA;
    auto mix = [e](uint32_t sc, uint32_t dc) {
        return static_cast<uint8_t>((sc * 255u * e) / 65025u + (dc * (255u - e)) / 255u);
    };
    return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(outA)};
}

}  // namespace qf::bitmap
