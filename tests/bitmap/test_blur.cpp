// Blur: every kernel, direction, radius, edge rule and gain against a slow single-precision
// reference that follows the per-pixel rule tap by tap.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "bitmap/bitmap_math.h"
#include "bitmap/blur.h"
#include "bitmap_fixture.h"

namespace qf {
namespace {

using namespace testing;

// One channel of one output pixel of one pass, by the rule, in single precision.
uint8_t blurReferenceTap(const std::vector<float>& w, int32_t r, bool wrap, int32_t strength,
                         int32_t c, int32_t extent, const std::function<uint8_t(int32_t)>& at) {
    int32_t lo = c - r, k0 = 0;
    if (lo < 0 && !wrap) {
        k0 = -lo;
        lo = 0;
    }
    int32_t hi = c + r;
    if (hi >= extent && !wrap) hi = extent - 1;
    float sw = 0.0f, sp = 0.0f;
    for (int32_t i = lo; i <= hi; ++i) {
        const float wk = w[size_t(k0 + i - lo)];
        sw += wk;
        sp += wk * static_cast<float>(at(i & (extent - 1)));
    }
    const float factor = (1.0f / sw) * static_cast<float>(strength) * 0.0625f;
    float v = sp * factor;
    if (v > 255.0f) v = 255.0f;
    return static_cast<uint8_t>(truncToInt(v));  // NaN (no weights) gives 0
}

std::vector<Color> blurReference(const PixelBuffer& in, int32_t kernel, int32_t direction,
                                 bool wrap, int32_t r, int32_t strength) {
    const std::vector<float> w = blurKernel(kernel, r);
    const int32_t width = in.width(), height = in.height();
    auto pass = [&](const std::vector<Color>& src, bool horizontal) {
        std::vector<Color> out(src.size());
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t v[4];
                for (int ch = 0; ch < 4; ++ch) {
                    auto sample = [&](int32_t i) {
                        const Color p =
                            horizontal ? src[size_t(y * width + i)] : src[size_t(i * width + x)];
                        return bitmap::channel(p, ch);
                    };
                    v[ch] = blurReferenceTap(w, r, wrap, strength, horizontal ? x : y,
                                             horizontal ? width : height, sample);
                }
                out[size_t(y * width + x)] = {v[0], v[1], v[2], v[3]};
            }
        }
        return out;
    };
    const std::vector<Color> src(in.pixels().begin(), in.pixels().end());
    if (direction == 0) return pass(src, true);
    if (direction == 1) return pass(src, false);
    return pass(pass(src, true), false);
}

// Box and triangle sums are exact integers and run as sliding sums, the Gaussian tap by tap.
// Every kernel, direction and edge rule over: a noise image with a few radii and gains, and
// random images of odd and power-of-two sizes with every radius up to 40 (past the image), gains
// that saturate or go negative, on one thread and on several (whose row ranges start
// mid-image).
TEST(Blur, AgreesWithTheSlowRuleOverKernelsDirectionsRadiiAndEdges) {
    std::vector<int32_t> everyRadius;
    for (int32_t radius = 0; radius <= 40; radius += radius < 4 ? 1 : 3)
        everyRadius.push_back(radius);
    struct Sweep {
        int32_t width, height;
        bool randomPixels;  // otherwise noisePixel
        std::vector<int32_t> radii;
        std::vector<int32_t> strengths;
        bool oneStrengthEach;  // one strength per radius and kernel, in turn, rather than all
        std::vector<int32_t> threads;  // 0: the default count
    };
    const Sweep sweeps[] = {
        {32, 16, false, {0, 1, 3, 12, 40}, {16, 23}, false, {0}},
        {37, 23, true, everyRadius, {16, 29, 41, -9}, true, {1, 3}},
        {64, 32, true, everyRadius, {16, 29, 41, -9}, true, {1, 3}},
        {5, 70, true, everyRadius, {16, 29, 41, -9}, true, {1, 3}},
    };
    std::mt19937 random(20261215);
    for (const Sweep& sweep : sweeps) {
        SourceBitmap input(sweep.width, sweep.height);
        if (sweep.randomPixels)
            input.paint([&](int32_t, int32_t) { return Color::fromWord(random()); });
        else
            input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
        for (int32_t radius : sweep.radii) {
            for (int32_t kernel : {0, 1, 2}) {
                std::vector<int32_t> strengths = sweep.strengths;
                if (sweep.oneStrengthEach)
                    strengths = {
                        strengths[static_cast<size_t>(radius + kernel) % strengths.size()]};
                for (int32_t direction : {0, 1, 2}) {
                    for (int32_t wrap : {0, 1}) {
                        for (int32_t strength : strengths) {
                            for (int32_t threads : sweep.threads) {
                                setBitmapThreadCount(threads);
                                Blur blur;
                                blur.connect(&input);
                                setInt(blur, 0, kernel);
                                setInt(blur, 1, direction);
                                setInt(blur, 2, wrap);
                                setInt(blur, 3, radius);
                                setInt(blur, 4, strength);
                                pixelsOf(blur);
                                setBitmapThreadCount(0);
                                const auto want = blurReference(input.readPixelBuffer(), kernel,
                                                                direction, wrap, radius, strength);
                                ASSERT_EQ("", firstDifference(blur.readPixelBuffer(), want))
                                    << sweep.width << " x " << sweep.height << " kernel " << kernel
                                    << " direction " << direction << " radius " << radius
                                    << " wrap " << wrap << " strength " << strength << " threads "
                                    << threads;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Triangle sums of bright pixels outgrow single precision's integers above radius 255: the
// rounding of the float accumulation must show in the result on both sides of that limit.
TEST(Blur, WideTrianglesKeepTheFloatRoundingOfLongSums) {
    for (int32_t radius : {254, 255, 256, 300}) {
        for (int32_t direction : {0, 1}) {
            const int32_t along = 2 * radius + 40;
            SourceBitmap input(direction == 0 ? along : 2, direction == 0 ? 2 : along);
            // Bright odd values: the long sums run past 2^24 and lose their low bits.
            input.paint([&](int32_t, int32_t) { return Color{255, 253, 251, 249}; });
            Blur blur;
            blur.connect(&input);
            setInt(blur, 0, 1);
            setInt(blur, 1, direction);
            setInt(blur, 3, radius);
            setInt(blur, 4, 16);
            pixelsOf(blur);
            const auto want =
                blurReference(input.readPixelBuffer(), 1, direction, false, radius, 16);
            ASSERT_EQ("", firstDifference(blur.readPixelBuffer(), want))
                << "radius " << radius << " direction " << direction;
        }
    }
}

TEST(Blur, RadiusZeroCopiesAndStrength32DoublesWithSaturation) {
    SourceBitmap input(8, 8);
    input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    Blur blur;
    blur.connect(&input);
    setInt(blur, 1, 2);
    setInt(blur, 4, 16);
    const auto copy = pixelsOf(blur);
    EXPECT_EQ("", firstDifference(input.readPixelBuffer(), copy));

    setInt(blur, 1, 0);
    setInt(blur, 4, 32);
    const auto doubled = pixelsOf(blur);
    for (size_t i = 0; i < doubled.size(); ++i) {
        const Color s = input.readPixelBuffer().pixels()[i];
        ASSERT_EQ(std::min(2 * s.r, 255), doubled[i].r);
        ASSERT_EQ(std::min(2 * s.a, 255), doubled[i].a);
    }
}

TEST(Blur, LeftEdgeWithoutWrapAveragesOnlyThePixelsThatExist) {
    SourceBitmap input(8, 1);
    const uint8_t row[] = {80, 40, 0, 0, 0, 0, 0, 255};
    input.paint([&](int32_t x, int32_t) { return Color{row[x], 0, 0, 255}; });
    Blur blur;
    blur.connect(&input);
    setInt(blur, 0, 1);  // triangle 1 2 1
    setInt(blur, 3, 1);
    setInt(blur, 4, 16);
    const auto out = pixelsOf(blur);
    EXPECT_EQ((2 * 80 + 40) / 3, out[0].r);  // weights 2 and 1 of the pixels that exist
    EXPECT_EQ(0, out[3].r);
    EXPECT_EQ(2 * 255 / 3, out[7].r);  // the right edge does not see the left one

    setInt(blur, 2, 1);
    EXPECT_EQ((255 + 2 * 80 + 40) / 4, pixelsOf(blur)[0].r);  // wrapped around
}

TEST(Blur, OddDirectionsComputeNothingAndNegativeRadiiGiveTransparentBlack) {
    SourceBitmap input(8, 8);
    input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    Blur blur;
    blur.connect(&input);
    setInt(blur, 1, 5);
    for (Color c : pixelsOf(blur)) ASSERT_EQ(rgba(0, 0, 0, 255), c);  // fresh size: black
    setInt(blur, 1, 0);
    setInt(blur, 3, -4);
    for (Color c : pixelsOf(blur)) ASSERT_EQ(rgba(0, 0, 0, 0), c);
}

}  // namespace
}  // namespace qf
