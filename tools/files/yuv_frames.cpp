#include "yuv_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qf::files {

namespace {

// BT.709 in 16-bit fixed point, scaled to limited range (219 steps of Y', 224 of chroma), for
// a pixel's first, second and third byte. Each chroma row sums to 0, so a grey gives 128 exactly.
struct Weights {
    int32_t y[3], cb[3], cr[3];
};
constexpr Weights kRgbaWeights{
    {11966, 40254, 4064}, {-6596, -22188, 28784}, {28784, -26145, -2639}};
constexpr Weights kBgraWeights{
    {4064, 40254, 11966}, {28784, -22188, -6596}, {-2639, -26145, 28784}};

// A pixel as one word, its first byte the low one (the machine is little-endian).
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
QF_WIDE_VECTORS void lumaRow(const uint8_t* pixels, int32_t width, const Weights& w, uint8_t* y) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixelAt(pixels, static_cast<size_t>(x));
        const auto first = static_cast<int32_t>(p & 255),
                   second = static_cast<int32_t>(p >> 8 & 255),
                   third = static_cast<int32_t>(p >> 16 & 255);
        y[x] = static_cast<uint8_t>(
            (w.y[0] * first + w.y[1] * second + w.y[2] * third + (16 << 16) + 32768) >> 16);
    }
}

// A chroma sample from the sums of its four pixels' bytes (0-1020 each).
inline uint8_t chroma(const int32_t (&sum)[3], const int32_t (&k)[3]) {
    return static_cast<uint8_t>(
        (k[0] * sum[0] + k[1] * sum[1] + k[2] * sum[2] + (128 << 18) + (1 << 17)) >> 18);
}

// The Cb and Cr of the 2x2 block of these four pixels. The first and third bytes are summed side
// by side in the halves of one word.
inline void chromaOfBlock(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Weights& w,
                          uint8_t& cb, uint8_t& cr) {
    constexpr uint32_t kOuterBytes = 0x00ff00ff;
    const uint32_t outer =
        (a & kOuterBytes) + (b & kOuterBytes) + (c & kOuterBytes) + (d & kOuterBytes);
    const int32_t sum[3] = {
        static_cast<int32_t>(outer & 0xffff),
        static_cast<int32_t>((a >> 8 & 255) + (b >> 8 & 255) + (c >> 8 & 255) + (d >> 8 & 255)),
        static_cast<int32_t>(outer >> 16)};
    cb = chroma(sum, w.cb);
    cr = chroma(sum, w.cr);
}

// One row of Cb and Cr from two image rows (the same row twice at an odd height's edge); an odd
// width's last block repeats its column.
QF_WIDE_VECTORS void chromaRow(const uint8_t* upper, const uint8_t* lower, int32_t width,
                               const Weights& w, uint8_t* cb, uint8_t* cr) {
    const size_t pairs = static_cast<size_t>(width) / 2;
    for (size_t cx = 0; cx < pairs; ++cx)
        chromaOfBlock(pixelAt(upper, 2 * cx), pixelAt(upper, 2 * cx + 1), pixelAt(lower, 2 * cx),
                      pixelAt(lower, 2 * cx + 1), w, cb[cx], cr[cx]);
    if (width % 2 != 0) {
        const size_t last = static_cast<size_t>(width) - 1;
        chromaOfBlock(pixelAt(upper, last), pixelAt(upper, last), pixelAt(lower, last),
                      pixelAt(lower, last), w, cb[pairs], cr[pairs]);
    }
}

}  // namespace

size_t i420Bytes(int32_t width, int32_t height) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

void bottomUpToI420(std::span<const uint8_t> pixels, ChannelOrder order, int32_t width,
                    int32_t height, std::span<uint8_t> out) {
    const Weights w = order == ChannelOrder::Rgba ? kRgbaWeights : kBgraWeights;
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t chromaWidth = (static_cast<size_t>(width) + 1) / 2;
    const size_t chromaHeight = (static_cast<size_t>(height) + 1) / 2;
    uint8_t* y = out.data();
    uint8_t* cb = y + static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* cr = cb + chromaWidth * chromaHeight;
    // Row r of the picture, top first.
    auto row = [&](int32_t r) {
        return pixels.data() + static_cast<size_t>(height - 1 - r) * stride;
    };
    for (int32_t r = 0; r < height; ++r)
        lumaRow(row(r), width, w, y + static_cast<size_t>(r) * width);
    for (size_t cy = 0; cy < chromaHeight; ++cy) {
        const auto top = static_cast<int32_t>(cy * 2);
        chromaRow(row(top), row(std::min(top + 1, height - 1)), width, w, cb + cy * chromaWidth,
                  cr + cy * chromaWidth);
    }
}

}  // namespace qf::files
