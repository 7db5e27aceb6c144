// Merge: layer placement, the blend functions and the alpha treatments.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "bitmap/merge.h"
#include "bitmap_fixture.h"

namespace qf {
namespace {

using namespace testing;

// One base pixel (200, 10, 100, 50) under one layer pixel (100, 20, 100, 60).
struct OnePixelInputs {
    SourceBitmap base{1, 1}, layer{1, 1};

    OnePixelInputs() {
        base.paint([](int32_t, int32_t) { return Color{200, 10, 100, 50}; });
        layer.paint([](int32_t, int32_t) { return Color{100, 20, 100, 60}; });
    }
    void connectTo(Merge& m) {
        m.connect(&base);
        m.connect(&layer);
    }
};

// What the merge of OnePixelInputs gives; the colours that compare picks are above
// (1, 2, 3, 4) and other (5, 6, 7, 8). Each value is worked out by hand from the rule, per
// channel r, g, b (base a, layer b): 200/100, 10/20, 100/100.
struct MergeCase {
    int32_t blend, treatment;
    bool clamp;
    Color want;
};

// Alpha treatment 3 blends the colour channels and gives alpha (50 * 60) >> 8 = 11, so these
// rows show the blend functions alone.
const MergeCase kBlendCases[] = {
    {1, 3, false, {78, 0, 39, 11}},     // multiply (a*b)>>8: 20000>>8, 200>>8, 10000>>8
    {2, 3, false, {222, 31, 162, 11}},  // screen 255 - ((255-a)(255-b)>>8): 8525, 57575, 24025
    {3, 3, false, {189, 1, 78, 11}},    // overlay: a >= 128 screens >>7 (8525>>7 = 66), else a*b>>7
    {4, 3, false, {74, 10, 165, 11}},   // dodge a*256/(255-b): 51200/155 = 330 wraps to 74
    {4, 3, true, {255, 10, 165, 11}},   // ... and clamps to 255
    {5, 3, false, {44, 30, 200, 11}},   // add: 300 wraps to 44
    {5, 3, true, {255, 30, 200, 11}},
    {6, 3, false, {100, 246, 0, 11}},  // subtract: 10 - 20 wraps to 246
    {6, 3, true, {100, 0, 0, 11}},
    {7, 3, false, {64, 0, 100, 11}},     // and: 0b11001000 & 0b01100100
    {8, 3, false, {236, 30, 100, 11}},   // or
    {9, 3, false, {172, 30, 0, 11}},     // xor
    {10, 3, false, {0, 10, 0, 11}},      // a mod b
    {11, 3, false, {100, 10, 100, 11}},  // minimum
    {12, 3, false, {200, 20, 100, 11}},  // maximum
    {13, 3, false, {100, 10, 0, 11}},    // |a - b|
    {14, 3, false, {1, 6, 7, 11}},       // compare: a > b takes above's channel, else other's
};

// Multiply (r 78, g 0, b 39, alpha channel (50*60)>>8 = 11) under every alpha treatment, and the
// alpha-weighted mix (blend 0) under treatment 0. Treatments 0 and 4 mix the blend back over the
// base by the layer alpha 60: (blend * 60 >> 8) + (195 * base >> 8), which for multiply is
// r 18 + 152, g 0 + 7, b 9 + 76.
const MergeCase kAlphaCases[] = {
    {1, 0, false, {170, 7, 85, 99}},    // alpha 255 - (195 * 205 >> 8) = 255 - 156
    {1, 1, false, {200, 10, 100, 11}},  // only alpha is blended
    {1, 2, false, {78, 0, 39, 11}},     // all four blended
    {1, 3, false, {78, 0, 39, 11}},     // alpha (50 * 60) >> 8
    {1, 4, false, {170, 7, 85, 50}},    // the base alpha stays
    {1, 5, false, {78, 0, 39, 60}},     // the layer alpha
    {1, 6, false, {200, 10, 100, 19}},  // the layer's red masks the base alpha: 100 * 50 / 255
    // Blend 0 with W = 99, layer alpha 60: f = 60 * 255 / 99 = 154, value
    // 101 * a / 255 + b * 154 * 255 / 65025: r 79 + 60, g 3 + 12, b 39 + 60; then mixed as above:
    // r (139 * 60 >> 8) + 152, g (15 * 60 >> 8) + 7, b (99 * 60 >> 8) + 76.
    {0, 0, false, {184, 10, 99, 99}},
};

TEST(Merge, EveryBlendAndAlphaTreatmentGivesTheWorkedOutPixel) {
    OnePixelInputs inputs;
    std::vector<MergeCase> cases(std::begin(kBlendCases), std::end(kBlendCases));
    cases.insert(cases.end(), std::begin(kAlphaCases), std::end(kAlphaCases));
    for (const MergeCase& c : cases) {
        Merge m;
        inputs.connectTo(m);
        setInt(m, 0, c.blend);
        setInt(m, 1, c.treatment);
        setInt(m, 2, c.clamp ? 1 : 0);
        setColor(m, 3, {1, 2, 3, 4});
        setColor(m, 4, {5, 6, 7, 8});
        EXPECT_EQ(c.want, pixelsOf(m)[0])
            << "blend " << c.blend << " alpha " << c.treatment << " clamp " << c.clamp;
    }
}

TEST(Merge, BlendZeroWithoutItsOwnAlphasUsesThoseTheLastMergeLeft) {
    OnePixelInputs inputs;
    Merge m;
    inputs.connectTo(m);
    setInt(m, 0, 0);
    setInt(m, 1, 1);  // blends alpha only and sets no working alphas
    // None yet (W = 0, so f = 0): the base alpha, 255 * 50 / 255.
    EXPECT_EQ(rgba(200, 10, 100, 50), pixelsOf(m)[0]);
    setInt(m, 1, 0);
    EXPECT_EQ(rgba(184, 10, 99, 99), pixelsOf(m)[0]);  // leaves W = 99, layer alpha 60
    setInt(m, 1, 1);
    // f = 154: 101 * 50 / 255 + 60 * 154 * 255 / 65025 = 19 + 36.
    EXPECT_EQ(rgba(200, 10, 100, 55), pixelsOf(m)[0]);
}

// Where layers land: centred on the base, moved by the offset, clamped so that at least their
// last column or row still reaches the base (or wholly outside when the clamp meets -size).
// Base 6 x 4 of zeros, layers merged with maximum over all four channels: the picture shows
// which layer pixel reached each base pixel ('.' none). The 2 x 2 layer is a b / c d, the
// 1 x 1 layer (a third input, laid after it) is e.
TEST(Merge, LayersAreCentredMovedByTheOffsetAndClampedToTheBase) {
    const Color a{10, 0, 0, 1}, b{20, 0, 0, 1}, c{30, 0, 0, 1}, d{40, 0, 0, 1}, e{50, 0, 0, 1};
    SourceBitmap base(6, 4), square(2, 2), dot(1, 1);
    base.paint([](int32_t, int32_t) { return Color{0, 0, 0, 0}; });
    square.paint(
        [&](int32_t x, int32_t y) { return y == 0 ? (x == 0 ? a : b) : (x == 0 ? c : d); });
    dot.paint([&](int32_t, int32_t) { return e; });
    struct Case {
        Vec2i offset;
        bool withDot;
        const char* want;  // rows top to bottom
    } cases[] = {
        {{0, 0}, false, "......|..ab..|..cd..|......"},     // square at (2, 1)
        {{0, 0}, true, "......|..eb..|..cd..|......"},      // dot at (2, 1), over a
        {{-3, 0}, false, "......|b.....|d.....|......"},    // x = -1: its right column only
        {{10, 2}, false, "......|......|......|.....a"},    // clamped to (5, 3)
        {{-10, -10}, true, "......|......|......|......"},  // clamped to (-2, -2), (-1, -1)
    };
    for (const Case& k : cases) {
        Merge m;
        m.connect(&base);
        m.connect(&square);
        if (k.withDot) m.connect(&dot);
        setInt(m, 0, 12);
        setInt(m, 1, 2);
        setVec2i(m, 5, k.offset.x, k.offset.y);
        const std::vector<Color> got = pixelsOf(m);
        std::string picture;
        for (int32_t y = 0; y < 4; ++y) {
            if (y) picture += '|';
            for (int32_t x = 0; x < 6; ++x)
                picture +=
                    got[static_cast<size_t>(y * 6 + x)].a == 0
                        ? '.'
                        : static_cast<char>('a' + got[static_cast<size_t>(y * 6 + x)].r / 10 - 1);
        }
        EXPECT_EQ(k.want, picture) << "offset " << k.offset << (k.withDot ? " with the dot" : "");
    }
}

TEST(Merge, OneInputIsCopiedAndLayersFullyOutsideContributeNothing) {
    SourceBitmap base(8, 8), layer(4, 4);
    base.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    layer.paint([](int32_t, int32_t) { return Color{255, 255, 255, 255}; });
    Merge m;
    m.connect(&base);
    setInt(m, 0, 5);
    setInt(m, 1, 2);
    EXPECT_EQ("", firstDifference(base.readPixelBuffer(), pixelsOf(m)));

    m.connect(&layer);
    setVec2i(m, 5, -6, 0);  // p = 2 - 6 = -4 = -lw: overlap width 0
    EXPECT_EQ("", firstDifference(base.readPixelBuffer(), pixelsOf(m)));
}

TEST(Merge, AddWrapsOrClampsAndCompareTakesTheConfiguredColours) {
    OnePixelInputs inputs;
    Merge m;
    inputs.connectTo(m);
    setInt(m, 0, 5);
    setInt(m, 1, 5);
    EXPECT_EQ(rgba(44, 30, 200, 60), pixelsOf(m)[0]);
    setInt(m, 2, 1);
    EXPECT_EQ(rgba(255, 30, 200, 60), pixelsOf(m)[0]);

    setInt(m, 0, 14);
    setColor(m, 3, {1, 2, 3, 4});
    setColor(m, 4, {5, 6, 7, 8});
    EXPECT_EQ(rgba(1, 6, 7, 60), pixelsOf(m)[0]);  // base brighter only in red

    setInt(m, 1, 6);  // red of the layer masks the base alpha: 100 * 50 / 255
    EXPECT_EQ(rgba(200, 10, 100, 19), pixelsOf(m)[0]);

    // Out-of-range modes keep the last valid selection.
    setInt(m, 0, 99);
    setInt(m, 1, -1);
    EXPECT_EQ(rgba(200, 10, 100, 19), pixelsOf(m)[0]);
}

}  // namespace
}  // namespace qf
