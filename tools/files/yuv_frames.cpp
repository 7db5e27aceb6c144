#include "yuv_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qf::files {

namespace {

// BT.709 in 16-bit fixed point, scaled to limited range (219 steps of Y', 224 of chroma). Each
// chroma row sums to 0, so a grey gives 128 exactly.
constexpr int32_t kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int32_t kCbR = -6596, kCbG = -22188, kCbB = 28784;
constexpr int32_t kCrR = 28784, kCrG = -26145, kCrB = -2639;

// A pixel as one word, R in the low byte (the machine is little-endian).
static_assert(std::endian::native == std::endian::little);
uint32_t pixelAt(const uint8_t* row, size_t x) {
    uint32_t p;
    std::memcpy(&p, row + x * 4, 4);
    return p;
}

// The loops below are written for the vectoriser (this file is built at -O3): whole words, no
// branches. On x86 they are built twice, the wider for processors with AVX2, picked at start.
#if defined(__x86_64__)
#define QF_WIDE_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define QF_WIDE_VECTORS
#endif
QF_WIDE_VECTORS void lumaRow(const uint8_t* rgba, int32_t width, uint8_t* y) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixelAt(rgba, static_cast<size_t>(x));
        const auto r = static_cast<int32_t>(p & 255), g = static_cast<int32_t>(p >> 8 & 255),
                   b = static_cast<int32_t>(p >> 16 & 255);
        y[x] = static_cast<uint8_t>((kYr * r + kYg * g + kYb * b + (16 << 16) + 32768) >> 16);
    }
}

// A chroma sample from the sums of its four pixels' components (0-1020 each).
inline uint8_t chroma(int32_t r, int32_t g, int32_t b, int32_t kr, int32_t kg, int32_t kb) {
    return static_cast<uint8_t>((kr * r + kg * g + kb * b + (128 << 18) + (1 << 17)) >> 18);
}

// The Cb and Cr of the 2x2 block of these four pixels. R and B are summed side by side in the
// halves of one word.
inline void chromaOfBlock(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint8_t& cb,
                          uint8_t& cr) {
    constexpr uint32_t kRedBlue = 0x00ff00ff;
    const uint32_t redBlue = (a & kRedBlue) + (b & kRedBlue) + (c & kRedBlue) + (d & kRedBlue);
    const auto green =
        static_cast<int32_t>((a >> 8 & 255) + (b >> 8 & 255) + (c >> 8 & 255) + (d >> 8 & 255));
    const auto red = static_cast<int32_t>(redBlue & 0xffff);
    const auto blue = static_cast<int32_t>(redBlue >> 16);
    cb = chroma(red, green, blue, kCbR, kCbG, kCbB);
    cr = chroma(red, green, blue, kCrR, kCrG, kCrB);
}

// One row of Cb and Cr from two image rows (the same row twice at an odd height's edge); an odd
// width's last block repeats its column.
QF_WIDE_VECTORS void chromaRow(const uint8_t* upper, const uint8_t* lower, int32_t width,
                               uint8_t* cb, uint8_t* cr) {
    const size_t pairs = static_cast<size_t>(width) / 2;
    for (size_t cx = 0; cx < pairs; ++cx)
        chromaOfBlock(pixelAt(upper, 2 * cx), pixelAt(upper, 2 * cx + 1), pixelAt(lower, 2 * cx),
                      pixelAt(lower, 2 * cx + 1), cb[cx], cr[cx]);
    if (width % 2 != 0) {
        const size_t last = static_cast<size_t>(width) - 1;
        chromaOfBlock(pixelAt(upper, last), pixelAt(upper, last), pixelAt(lower, last),
                      pixelAt(lower, last), cb[pairs], cr[pairs]);
    }
}

}  // namespace

size_t i420Bytes(int32_t width, int32_t height) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

void rgbaBottomUpToI420(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                        std::span<uint8_t> out) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t chromaWidth = (static_cast<size_t>(width) + 1) / 2;
    const size_t chromaHeight = (static_cast<size_t>(height) + 1) / 2;
    uint8_t* y = out.data();
    uint8_t* cb = y + static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* cr = cb + chromaWidth * chromaHeight;
    // Row r of the picture, top first.
    auto row = [&](int32_t r) {
        return rgba.data() + static_cast<size_t>(height - 1 - r) * stride;
    };
    for (int32_t r = 0; r < height; ++r) lumaRow(row(r), width, y + static_cast<size_t>(r) * width);
    for (size_t cy = 0; cy < chromaHeight; ++cy) {
        const auto top = static_cast<int32_t>(cy * 2);
        chromaRow(row(top), row(std::min(top + 1, height - 1)), width, cb + cy * chromaWidth,
                  cr + cy * chromaWidth);
    }
}

}  // namespace qf::files
