// The bitmap model: pixel buffer, family base, curve table and the integer "over".

#include <gtest/gtest.h>

#include <cmath>

#include "bitmap/bitmap_math.h"
#include "bitmap/blur.h"
#include "bitmap/channel_curve_table.h"
#include "bitmap/pixel_buffer.h"
#include "bitmap_fixture.h"
#include "core/float_operator.h"

namespace qf {
namespace {

using namespace testing;

// [SECTION] PixelBuffer

TEST(PixelBuffer, StartsTransparentAndResizesToOpaqueBlackOnlyWhenTheSizeChanges) {
    PixelBuffer b(4, 4);
    EXPECT_EQ(16u, b.pixels().size());
    for (Color c : b.pixels()) EXPECT_EQ(rgba(0, 0, 0, 0), c);

    b.at(1, 2) = {9, 8, 7, 6};
    b.resize({4, 4});
    EXPECT_EQ(rgba(9, 8, 7, 6), b.at(1, 2));

    b.resize({8, 2});
    EXPECT_EQ(8, b.width());
    EXPECT_EQ(2, b.height());
    for (Color c : b.pixels()) EXPECT_EQ(rgba(0, 0, 0, 255), c);

    b.resize({0, 5});
    EXPECT_TRUE(b.empty());
    b.resize({-3, 5});
    EXPECT_TRUE(b.empty());
    b.resize({kMaxBitmapSide + 1, 1});  // never larger than the cap
    EXPECT_EQ(kMaxBitmapSide, b.width());
}

// [SECTION] BitmapOperator sizing and the default computation

TEST(BitmapOperatorBase, FiltersWithoutInputGiveDefaultSizedOpaqueBlack) {
    Blur blur;  // created at 256 x 256
    blur.process();
    const PixelBuffer& b = blur.readPixelBuffer();
    EXPECT_EQ(DEFAULT_BITMAP_SIZE, b.size());
    for (Color c : b.pixels()) ASSERT_EQ(rgba(0, 0, 0, 255), c);
}

TEST(BitmapOperatorBase, TakesTheSizeOfItsFirstInputOnInvalidateAndProcess) {
    SourceBitmap source(128, 64);
    Blur blur;
    blur.connect(&source);
    blur.process();
    EXPECT_EQ(vec2i(128, 64), blur.readPixelBuffer().size());

    source.getPixelBuffer().resize({32, 16});
    source.invalidate();  // the wave sizes the consumer before it is computed
    EXPECT_EQ(vec2i(32, 16), blur.readPixelBuffer().size());
}

TEST(BitmapOperatorBase, AnInputOfAnotherFamilyCountsAsNoInput) {
    FloatOperator scalar;
    Blur blur;
    blur.connect(&scalar);
    blur.process();
    EXPECT_EQ(DEFAULT_BITMAP_SIZE, blur.readPixelBuffer().size());
    EXPECT_EQ(rgba(0, 0, 0, 255), blur.readPixelBuffer().at(5, 5));
}

// [SECTION] ChannelCurveTable

TEST(ChannelCurveTable, MatchesThePowerCurveOfEachChannel) {
    const ChannelCurveTable identity({128, 128, 128, 128});
    for (int k = 0; k < 4; ++k)
        for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(i, identity.at(k, i));

    const ChannelCurveTable t({64, 0, 255, 192});
    EXPECT_EQ(128, t.at(0, 64));                                   // exponent 0.5: sqrt(1/4) = 1/2
    for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(256, t.at(1, i));  // exponent 0
    // Above 1 the exponent e becomes e^(4e): 1.5 -> 1.5^6.
    const double steep = std::pow(1.5, 6.0);
    for (int32_t i : {0, 1, 100, 200, 255}) {
        const auto want =
            static_cast<int32_t>(256.0f * static_cast<float>(std::pow(i / 256.0, steep)));
        EXPECT_EQ(want, t.at(3, i)) << i;
        EXPECT_LE(0, t.at(2, i));
        EXPECT_GE(256, t.at(2, i));
    }
}

// [SECTION] compositeOver

TEST(CompositeOver, CoverageZeroKeepsTheColourAndCoverage255Replaces) {
    using bitmap::compositeOver;
    const Color s{200, 100, 50, 255};
    // No coverage: the destination colour stays; only alpha moves (0 becomes 1).
    EXPECT_EQ(rgba(1, 2, 3, 1), compositeOver(s, 0, {1, 2, 3, 0}));
    EXPECT_EQ(rgba(1, 2, 3, 255), compositeOver(s, 0, {1, 2, 3, 255}));
    // Full coverage over anything: the source colour, opaque.
    EXPECT_EQ(rgba(200, 100, 50, 255), compositeOver(s, 255, {9, 9, 9, 0}));
    EXPECT_EQ(rgba(200, 100, 50, 255), compositeOver(s, 255, {9, 9, 9, 255}));
    // Half over opaque: D = (127 * 0) >> 8 = 0, E = 128 * 255 / 255 = 128.
    // r = 200 * 255 * 128 / 65025 + 0 * 127 / 255 = 100.
    EXPECT_EQ(rgba(100, 50, 25, 255), compositeOver(s, 128, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace qf
