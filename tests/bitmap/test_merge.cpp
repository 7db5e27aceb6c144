// Merge: layer placement, the blend functions and the alpha treatments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "bitmap/bitmap_math.h"
#include "bitmap/merge.h"
#include "bitmap_fixture.h"

namespace qf {
namespace {

using namespace testing;

// A slow merge by the rule, one pixel at a time, carrying the working alphas.
struct MergeReference {
    int32_t blend, treatment;
    bool clamp;
    Color above, other;
    Vec2i offset;
    int32_t W = 0, La = 0;

    int32_t B(int32_t a, int32_t b, int c) const {
        switch (blend) {
            case 0: {
                const uint32_t f = W == 0 ? 0u : uint32_t(La) * 255u / uint32_t(W);
                return int32_t((255u - f) * uint32_t(a) / 255u + uint32_t(b) * f * 255u / 65025u);
            }
            case 1:
                return (a * b) >> 8;
            case 2:
                return 255 - (((255 - b) * (255 - a)) >> 8);
            case 3:
                return a < 128 ? (b * a) >> 7 : 255 - (((255 - b) * (255 - a)) >> 7);
            case 4:
                return b == 255 ? 255 : (a * 256) / (255 - b);
            case 5:
                return a + b;
            case 6:
                return a - b;
            case 7:
                return a & b;
            case 8:
                return a | b;
            case 9:
                return a ^ b;
            case 10:
                return b == 0 ? a : a % b;
            case 11:
                return std::min(a, b);
            case 12:
                return std::max(a, b);
            case 13:
                return std::abs(a - b);
            default:
                return bitmap::channel(a > b ? above : other, c);
        }
    }
    int32_t C(int32_t v) const { return clamp ? std::clamp(v, 0, 255) : v; }

    Color pixel(Color s, Color l) {
        int32_t ch[4] = {s.r, s.g, s.b, s.a};
        const int32_t sc[4] = {s.r, s.g, s.b, s.a}, lc[4] = {l.r, l.g, l.b, l.a};
        switch (treatment) {
            case 0:
            case 4:
                W = treatment == 0 ? 255 - (((255 - l.a) * (255 - s.a)) >> 8) : s.a;
                La = l.a;
                for (int c = 0; c < 3; ++c)
                    ch[c] = C(bitmap::wrapAdd(bitmap::wrapMul(B(sc[c], lc[c], c), La) >> 8,
                                              ((255 - La) * sc[c]) >> 8));
                ch[3] = treatment == 0 ? W : s.a;
                break;
            case 1:
                ch[3] = C(B(s.a, l.a, 3));
                break;
            case 2:
                La = l.a;
                W = 255 - (((255 - l.a) * (255 - s.a)) >> 8);
                W = C(B(s.a, l.a, 3));
                ch[3] = W;
                for (int c = 0; c < 3; ++c) ch[c] = C(B(sc[c], lc[c], c));
                break;
            case 3:
            case 5:
                W = treatment == 3 ? (s.a * l.a) >> 8 : l.a;
                La = l.a;
                for (int c = 0; c < 3; ++c) ch[c] = C(B(sc[c], lc[c], c));
                ch[3] = treatment == 3 ? W : l.a;
                break;
            default:
                ch[3] = C((l.r * s.a) / 255);
                break;
        }
        return {uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]), uint8_t(ch[3])};
    }

    // Lays layer over base into dest (same size as base).
    void lay(const std::vector<Color>& base, int32_t bw, int32_t bh, const PixelBuffer& layer,
             std::vector<Color>& dest) {
        const int32_t lw = layer.width(), lh = layer.height();
        for (int32_t y = 0; y < bh; ++y) {
            for (int32_t x = 0; x < bw; ++x) {
                const int32_t px = std::clamp((bw - lw) / 2 + offset.x, -lw, bw - 1);
                const int32_t py = std::clamp((bh - lh) / 2 + offset.y, -lh, bh - 1);
                const int32_t lx = x - px, ly = y - py;
                if (lx < 0 || ly < 0 || lx >= lw || ly >= lh) continue;
                dest[size_t(y * bw + x)] = pixel(base[size_t(y * bw + x)], layer.at(lx, ly));
            }
        }
    }
};

TEST(Merge, EveryBlendAndAlphaTreatmentAgreesWithTheSlowRule) {
    SourceBitmap base(24, 16), layer(10, 20), third(8, 8);
    base.paint([](int32_t x, int32_t y) { return noisePixel(x, y, 1); });
    layer.paint([](int32_t x, int32_t y) { return noisePixel(x, y, 2); });
    third.paint([](int32_t x, int32_t y) { return noisePixel(x, y, 3); });
    const Color above{11, 22, 33, 44}, other{200, 190, 180, 170};
    for (int32_t blend = 0; blend <= 14; ++blend) {
        for (int32_t treatment = 0; treatment <= 6; ++treatment) {
            for (int32_t clamp : {0, 1}) {
                for (Vec2i offset : {Vec2i{0, 0}, Vec2i{-9, 5}, Vec2i{30, -2}}) {
                    Merge m;
                    m.connect(&base);
                    m.connect(&layer);
                    m.connect(&third);
                    setInt(m, 0, blend);
                    setInt(m, 1, treatment);
                    setInt(m, 2, clamp);
                    setColor(m, 3, above);
                    setColor(m, 4, other);
                    setVec2i(m, 5, offset.x, offset.y);
                    pixelsOf(m);

                    MergeReference ref{blend, treatment, clamp != 0, above, other, offset};
                    const std::vector<Color> b(base.readPixelBuffer().pixels().begin(),
                                               base.readPixelBuffer().pixels().end());
                    std::vector<Color> want = b;
                    ref.lay(b, 24, 16, layer.readPixelBuffer(), want);
                    const std::vector<Color> accumulated = want;
                    ref.lay(accumulated, 24, 16, third.readPixelBuffer(), want);
                    ASSERT_EQ("", firstDifference(m.readPixelBuffer(), want))
                        << "blend " << blend << " alpha " << treatment << " clamp " << clamp
                        << " offset " << offset.x << "," << offset.y;
                }
            }
        }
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
    SourceBitmap base(1, 1), layer(1, 1);
    base.paint([](int32_t, int32_t) { return Color{200, 10, 100, 50}; });
    layer.paint([](int32_t, int32_t) { return Color{100, 20, 100, 60}; });
    Merge m;
    m.connect(&base);
    m.connect(&layer);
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
