#pragma once

#include <cstdint>

namespace qf {

// An RGBA pixel: 4 bytes, which read as one little-endian 32-bit word give 0xAABBGGRR.
struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;  // default: opaque black

    bool operator==(const Color& other) const = default;

    // The colour of a 0xAABBGGRR word.
    static constexpr Color fromWord(uint32_t word) {
        return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    }
    // The 0xAABBGGRR word of this colour, independent of the host's byte order.
    constexpr uint32_t toWord() const {
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
    }
};

static_assert(sizeof(Color) == 4);

}  // namespace qf
