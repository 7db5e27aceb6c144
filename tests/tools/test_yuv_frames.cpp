// Frames converted for the video encoder: against BT.709 worked out in floating point, over
// sizes that end in half a chroma block, with the rows turned top to bottom, from either order
// of the bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "yuv_frames.h"

namespace {

using qf::files::bottomUpToI420;
using qf::files::ChannelOrder;
using qf::files::i420Bytes;

struct Rgb {
    double r, g, b;
};

// Limited-range BT.709 of one colour (components 0-255).
double lumaOf(Rgb c) {
    return 16 + 219 * (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255;
}
double blueDifferenceOf(Rgb c) {
    return 128 + 224 * (c.b - (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b)) / 1.8556 / 255;
}
double redDifferenceOf(Rgb c) {
    return 128 + 224 * (c.r - (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b)) / 1.5748 / 255;
}

// Picture pixel (x, y), top row 0, of a frame stored bottom row first.
Rgb pixel(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t x, int32_t y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
}

TEST(YuvFrames, MatchBt709OverEverySizeOfBlockEdge) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 2}, {3, 1},  {1, 3},
                                                 {5, 4}, {6, 7}, {33, 17}};
    std::mt19937 random(7);
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
        std::vector<uint8_t> out(i420Bytes(width, height));
        bottomUpToI420(rgba, ChannelOrder::Rgba, width, height, out);
        // The same pixels with red and blue swapped in memory give the same frame.
        std::vector<uint8_t> bgra = rgba;
        for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
        std::vector<uint8_t> fromBgra(out.size());
        bottomUpToI420(bgra, ChannelOrder::Bgra, width, height, fromBgra);
        EXPECT_EQ(fromBgra, out);

        const int32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
        ASSERT_EQ(out.size(), static_cast<size_t>(width * height + 2 * cw * ch));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_LE(std::abs(out[y * width + x] - lumaOf(pixel(rgba, width, height, x, y))),
                          0.51)
                    << "Y' at " << x << "," << y;
        const uint8_t* cb = out.data() + width * height;
        const uint8_t* cr = cb + cw * ch;
        for (int32_t y = 0; y < ch; ++y) {
            for (int32_t x = 0; x < cw; ++x) {
                // The mean of the block's pixels that lie inside the picture.
                Rgb mean{0, 0, 0};
                int count = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx) {
                        if (2 * x + dx >= width || 2 * y + dy >= height) continue;
                        const Rgb c = pixel(rgba, width, height, 2 * x + dx, 2 * y + dy);
                        mean = {mean.r + c.r, mean.g + c.g, mean.b + c.b};
                        ++count;
                    }
                mean = {mean.r / count, mean.g / count, mean.b / count};
                EXPECT_LE(std::abs(cb[y * cw + x] - blueDifferenceOf(mean)), 0.51)
                    << "Cb at " << x << "," << y;
                EXPECT_LE(std::abs(cr[y * cw + x] - redDifferenceOf(mean)), 0.51)
                    << "Cr at " << x << "," << y;
            }
        }
    }
}

TEST(YuvFrames, GreysStayGreyAndAlphaIsIgnored) {
    for (const int level : {0, 1, 128, 254, 255}) {
        SCOPED_TRACE(level);
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; ++i)
            rgba.insert(rgba.end(),
                        {uint8_t(level), uint8_t(level), uint8_t(level), uint8_t(i * 85)});
        std::vector<uint8_t> out(i420Bytes(2, 2));
        bottomUpToI420(rgba, ChannelOrder::Rgba, 2, 2, out);
        const auto luma = static_cast<uint8_t>(std::lround(16 + 219.0 * level / 255));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
                  (std::vector<uint8_t>{luma, luma, luma, luma, 128, 128}));
    }
}

}  // namespace
