// Bitmap generators: canvas, raw pixels, ramps, noise, rectangles and text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/lattice_noise.h"
#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/canvas.h"
#include "bitmap/canvas_size.h"
#include "bitmap/channel_curve_table.h"
#include "bitmap/external_bitmap_raw.h"
#include "bitmap/gradient.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/radial.h"
#include "bitmap/rect.h"
#include "bitmap/text.h"
#include "bitmap/text_rasterizer.h"
#include "bitmap_fixture.h"
#include "core/demo_context.h"
#include "core/stream_reader.h"
#include "support/stream_writer.h"

namespace qf {
namespace {

using namespace testing;

// Loads the operator from the record's bytes and then requires the reader to stand exactly at
// their end, so a record with a leftover field fails here and not later as a puzzling pixel. The
// check is non-fatal; the calling test goes on.
void loadFrom(Operator& op, const StreamWriter& w) {
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(w.bytes, arena);
    op.load(in);
    EXPECT_EQ(w.size(), in.offset());
}

// Gives the stream position carried by the StreamError that loading must raise. Any other
// exception type passes through and fails the test.
size_t loadFailureOffset(Operator& op, const StreamWriter& w) {
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(w.bytes, arena);
    try {
        op.load(in);
    } catch (const StreamError& e) {
        return e.offset();
    }
    // Several callers expect offset 0, so the return value alone could not tell a refused record
    // from an accepted one; the recorded failure does.
    ADD_FAILURE() << "loaded";
    return 0;
}

// [SECTION] Canvas and ExternalBitmapRAW

TEST(Canvas, KeepsItsLoadedSizeEvenWithAnInput) {
    Canvas canvas;
    loadFrom(canvas, StreamWriter().int32(6).int32(3).constColor(10, 20, 30, 40));
    SourceBitmap input(64, 64);
    canvas.connect(&input);
    // Invalidating the input is what sizes a connected filter to it, so this is where a canvas
    // that followed its input would turn into 64 x 64.
    input.invalidate();
    const auto pixels = pixelsOf(canvas);
    EXPECT_EQ(vec2i(6, 3), canvas.readPixelBuffer().size());
    for (Color c : pixels) EXPECT_EQ(rgba(10, 20, 30, 40), c);
}

TEST(ExternalBitmapRAW, CopiesItsPixelsAndNeverResizes) {
    ExternalBitmapRAW raw;
    EXPECT_EQ(rgba(255, 0, 0, 255), raw.readPixelBuffer().at(0, 0));  // red until loaded
    StreamWriter w;
    w.int32(2).int32(2);
    // The bytes count up in r, g, b, a order, so pixel i holds 4i to 4i + 3: pixel 1 is 4, 5, 6, 7
    // and pixel 3 is 12, 13, 14, 15. A swapped channel or a wrong row order would show.
    for (uint8_t b = 0; b < 16; ++b) w.byte(b);
    loadFrom(raw, w);
    raw.invalidate();
    const auto pixels = pixelsOf(raw);
    ASSERT_EQ(4u, pixels.size());
    EXPECT_EQ(rgba(4, 5, 6, 7), pixels[1]);
    EXPECT_EQ(rgba(12, 13, 14, 15), pixels[3]);

    // A size of zero is a valid record with no pixel bytes after it: it loads without an error and
    // replaces the initial red pixel with an empty buffer.
    ExternalBitmapRAW empty;
    loadFrom(empty, StreamWriter().int32(0).int32(0));
    EXPECT_TRUE(empty.readPixelBuffer().empty());
}

TEST(BitmapLoad, RefusesSizesAndPixelBlocksAStreamCannotHold) {
    struct Case {
        const char* name;
        int32_t typeId;
        StreamWriter record;
        // Where the error must point: 0, the start of the size, when the size itself is refused,
        // otherwise the position at which the bytes run out.
        size_t offset;
    };
    // The raw 3 x 3 image needs 36 bytes but only 4 follow its size, hence offset 8, just after
    // the two integers. The huge one has 2^60 pixels, a product that wraps to 0 in 32 bits, so its
    // sides have to be judged before they are multiplied.
    const Case cases[] = {
        {"negative canvas width", type_id::Canvas, StreamWriter().int32(-1).int32(4), 0},
        {"canvas above the cap", type_id::Canvas, StreamWriter().int32(4).int32(kMaxBitmapSide + 1),
         0},
        {"canvas size cut short", type_id::CanvasSize, StreamWriter().int32(4), 4},
        {"raw pixels past the end", type_id::ExternalBitmapRAW,
         StreamWriter().int32(3).int32(3).int32(0), 8},
        {"huge raw image", type_id::ExternalBitmapRAW, StreamWriter().int32(1 << 30).int32(1 << 30),
         0},
    };
    for (const Case& c : cases) {
        // The type id picks the class to build. A new row with another id needs its own line here,
        // or the pointer stays null when it is dereferenced below.
        std::unique_ptr<Operator> op;
        if (c.typeId == type_id::Canvas) op = std::make_unique<Canvas>();
        if (c.typeId == type_id::CanvasSize) op = std::make_unique<CanvasSize>();
        if (c.typeId == type_id::ExternalBitmapRAW) op = std::make_unique<ExternalBitmapRAW>();
        EXPECT_EQ(c.offset, loadFailureOffset(*op, c.record)) << c.name;
    }
}

// [SECTION] Gradient

// The ramp colour and alpha of one pixel, straight from the rule, before laying it over.
struct RampPixel {
    // Its alpha stays 0 because the coverage travels separately, in the next member, and is handed
    // to compositeOver as its own argument.
    Color color;
    uint8_t alpha;
};

// Takes both ends in pixels, already scaled to the image. The pixel is projected onto the line
// from A to B, the distance becomes a position k with 0 at A and 255 at B, the mode folds or
// clamps k, and the curve table turns it into a blend weight for each channel.
RampPixel gradientReference(int32_t mode, int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx,
                            int32_t by, Color a, Color curve, Color b) {
    const ChannelCurveTable table(curve);
    const float len = std::sqrt(static_cast<float>((ax - bx) * (ax - bx) + (ay - by) * (ay - by)));
    const float u = static_cast<float>(ay - by), v = static_cast<float>(bx - ax);
    const auto norm = static_cast<float>(std::sqrt(double(u) * u + double(v) * v));
    // This is the dot product of (x - ax, y - ay) with the direction from A to B, divided by its
    // length: a signed distance, negative before A.
    const auto t = static_cast<float>((double(x - ax) * v - double(y - ay) * u) / norm);
    const double q = double(t) * 255.0 / len;
    // When A and B coincide the division is 0 / 0 and q is NaN, whose conversion to an integer is
    // undefined in C++. INT32_MIN stands in for it; mode 3 turns that into k = 0, the other modes
    // treat it as lying before A.
    int32_t k = std::isfinite(q) ? static_cast<int32_t>(q) : INT32_MIN;
    bool outside = false;
    if (mode == 3) {
        // Repeats the ramp back and forth: bit 256 tells whether the current stretch runs
        // backwards. 300 has it set and a low byte of 44, so k = 211; -1 gives 255 - 255 = 0, so
        // the mirroring also joins up before A.
        k = (k & 256) ? 255 - (k & 255) : k & 255;
    } else {
        outside = k < 0 || k > 255;
        k = std::clamp(k, 0, 255);
        // Folds the ramp around its middle: k = 0 and k = 255 both become 255, while 127 and 128
        // both become 1. B's colour is thus at both ends and A's in the centre.
        if (mode == 1) k = 255 - 2 * std::min(k, 255 - k);
    }
    auto mix = [&](int c) {
        const int32_t w = table.at(c, k);
        // The weights add up to 255 but the shift divides by 256, so even equal ends lose a
        // little: 200 with 200 gives 200 * 255 >> 8 = 199.
        return uint8_t((bitmap::channel(a, c) * (255 - w) + bitmap::channel(b, c) * w) >> 8);
    };
    // Only modes 0 and 1 vanish beyond the ends. The others keep the clamped end colour, and mode
    // 3 never sets the flag.
    return {{mix(0), mix(1), mix(2), 0}, outside && (mode == 0 || mode == 1) ? uint8_t(0) : mix(3)};
}

TEST(Gradient, HorizontalRampOverTransparentMatchesTheRule) {
    // A horizontal ramp from black to white: K = x * 255 / W, colour 255 * K >> 8, alpha 254.
    Gradient g;
    setVec2i(g, 1, 0, 0);
    // Points are given in 256ths of the image, so 256 is the right edge whatever the width.
    setVec2i(g, 2, 256, 0);
    setColor(g, 3, {0, 0, 0, 255});
    setColor(g, 4, {128, 128, 128, 128});
    setColor(g, 5, {255, 255, 255, 255});
    const auto pixels = pixelsOf(g);
    const int32_t w = DEFAULT_BITMAP_SIZE.x;
    for (int32_t x : {0, 1, 100, 255, 511}) {
        // At x = 511 of 512 this gives k = 254 and a grey of 255 * 254 >> 8 = 253, so the last
        // column is not yet the end colour. Row 7 stands for any row, since the ramp has no
        // vertical part.
        const int32_t k = x * 255 / w;
        const auto v = uint8_t(255 * k >> 8);
        EXPECT_EQ(bitmap::compositeOver({v, v, v, 0}, 254, {0, 0, 0, 0}), pixels[size_t(7 * w + x)])
            << x;
    }
}

TEST(Gradient, EveryModeAgreesWithTheRuleOverAnInput) {
    SourceBitmap input(64, 32);
    input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    const Color a{10, 200, 30, 255}, curve{64, 128, 200, 128}, b{250, 20, 140, 90};
    // Mode 7 has no branch of its own in the reference and so must behave like mode 2, clamped and
    // visible beyond the ends.
    for (int32_t mode : {0, 1, 2, 3, 7}) {
        // The pairs cover a slanted ramp, one that runs from right to left, and two equal points,
        // which have no direction at all.
        for (auto [pa, pb] :
             {std::pair{Vec2i{64, 64}, Vec2i{192, 160}}, std::pair{Vec2i{200, 0}, Vec2i{10, 250}},
              std::pair{Vec2i{100, 100}, Vec2i{100, 100}}}) {
            Gradient g;
            g.connect(&input);
            setInt(g, 0, mode);
            setVec2i(g, 1, pa.x, pa.y);
            setVec2i(g, 2, pb.x, pb.y);
            setColor(g, 3, a);
            setColor(g, 4, curve);
            setColor(g, 5, b);
            std::vector<Color> want;
            for (int32_t y = 0; y < 32; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    // Each axis scales by its own side with integer division: (64, 64) becomes
                    // (16, 8) in the 64 x 32 image, and x = 10 becomes 2. The slant in pixels
                    // therefore differs from that of the parameters.
                    const RampPixel r =
                        gradientReference(mode, x, y, pa.x * 64 / 256, pa.y * 32 / 256,
                                          pb.x * 64 / 256, pb.y * 32 / 256, a, curve, b);
                    want.push_back(bitmap::compositeOver(r.color, r.alpha, noisePixel(x, y)));
                }
            }
            pixelsOf(g);
            EXPECT_EQ("", firstDifference(g.readPixelBuffer(), want))
                << "mode " << mode << " A " << pa.x << "," << pa.y;
        }
    }
}

TEST(Gradient, ModeZeroIsTransparentBeyondTheEndsAndModeTwoExtendsThem) {
    for (int32_t mode : {0, 2}) {
        Gradient g;
        setInt(g, 0, mode);
        setVec2i(g, 1, 64, 0);
        setVec2i(g, 2, 128, 0);
        setColor(g, 3, {255, 0, 0, 255});
        setColor(g, 4, {128, 128, 128, 128});
        setColor(g, 5, {0, 0, 255, 255});
        // The comma runs pixelsOf first for its side effect, computing the image, and only then
        // takes the buffer to read from. The ends lie at x = 128 and 256 of 512, so columns 10 and
        // 400 are outside.
        const PixelBuffer& b = (pixelsOf(g), g.readPixelBuffer());
        const Color before = b.at(10, 0), beyond = b.at(400, 0);
        if (mode == 0) {
            EXPECT_EQ(1, before.a);
            EXPECT_EQ(1, beyond.a);
        } else {
            // The end colours, (255 * 255) >> 8 = 254 with alpha 254, laid over transparent.
            EXPECT_EQ(bitmap::compositeOver({254, 0, 0, 0}, 254, {0, 0, 0, 0}), before);
            EXPECT_EQ(bitmap::compositeOver({0, 0, 254, 0}, 254, {0, 0, 0, 0}), beyond);
        }
    }
}

// [SECTION] Radial

TEST(Radial, RingsAndDiscsFollowTheModes) {
    struct Case {
        int32_t mode;
        int32_t radius;
        int32_t x;      // on the centre row, centre at 32
        int32_t wantK;  // -1 transparent, -2 colorOuter as it is
    };
    // The centre is in 256ths but the radius counts pixels. At x = 40 the distance is 8, giving 8
    // * 255 / 16 = 127. Mode 1 starts its ramp at the radius, so x = 56, at distance 24, also
    // gives 127. Mode 3 mirrors: distance 28 gives 446, low byte 190, so 65. Radius 0 must give
    // position 0 instead of dividing by zero.
    const Case cases[] = {
        {0, 16, 32, 0},
        {0, 16, 40, 8 * 255 / 16},
        {0, 16, 60, -1},
        {1, 16, 40, -1},
        {1, 16, 56, 8 * 255 / 16},
        {1, 16, 63, 255 & (15 * 255 / 16)},
        {2, 16, 60, -2},
        {3, 16, 60, 255 - ((28 * 255 / 16) & 255)},
        {0, 0, 32, 0},
        {3, 0, 40, 0},
    };
    const Color inner{0, 0, 0, 255}, outer{255, 255, 255, 200};
    for (const Case& c : cases) {
        SourceBitmap input(64, 64);
        // The backdrop is opaque because coverage 0 leaves such a pixel wholly unchanged, while it
        // would raise an alpha of 0 to 1. That lets the transparent cases expect the backdrop
        // itself.
        input.paint([](int32_t, int32_t) { return Color{50, 60, 70, 255}; });
        Radial r;
        r.connect(&input);
        setInt(r, 0, c.mode);
        setVec2i(r, 1, 128, 128);
        setInt(r, 2, c.radius);
        setColor(r, 3, inner);
        setColor(r, 4, {128, 128, 128, 128});
        setColor(r, 5, outer);
        pixelsOf(r);
        Color want;
        const Color dst{50, 60, 70, 255};
        if (c.wantK == -1) {
            want = dst;
        } else if (c.wantK == -2) {
            want = bitmap::compositeOver(outer, outer.a, dst);
        } else {
            // This short form holds only for a black inner colour, a white outer one and the
            // identity curve. At position 127 it gives grey 126 and alpha (255 * 128 + 200 * 127)
            // >> 8 = 226.
            const auto v = uint8_t((255 * c.wantK) >> 8);
            const auto alpha = uint8_t((255 * (255 - c.wantK) + 200 * c.wantK) >> 8);
            want = bitmap::compositeOver({v, v, v, 0}, alpha, dst);
        }
        EXPECT_EQ(want, r.readPixelBuffer().at(c.x, 32))
            << "mode " << c.mode << " radius " << c.radius << " x " << c.x;
    }
}

// [SECTION] Rect

TEST(Rect, CoversItsInclusiveAreaAndLeavesColourWithAlphaZeroOutside) {
    Rect full;
    setVec2i(full, 0, 0, 0);
    // The second parameter is a size whose last step is included, so 255 from position 0 reaches
    // the far edge and no pixel is left with alpha 0.
    setVec2i(full, 1, 255, 255);
    setColor(full, 2, {1, 2, 3, 4});
    for (Color c : pixelsOf(full)) ASSERT_EQ(rgba(1, 2, 3, 4), c);

    Rect part;
    setVec2i(part, 0, 64, 128);
    setVec2i(part, 1, 63, 63);  // x 128..255, y 256..383 of 512
    setColor(part, 2, {9, 8, 7, 6});
    const PixelBuffer& b = (pixelsOf(part), part.readPixelBuffer());
    EXPECT_EQ(rgba(9, 8, 7, 6), b.at(128, 256));
    EXPECT_EQ(rgba(9, 8, 7, 6), b.at(255, 383));
    EXPECT_EQ(rgba(9, 8, 7, 0), b.at(256, 383));
    EXPECT_EQ(rgba(9, 8, 7, 0), b.at(128, 255));

    SourceBitmap input(16, 16);
    input.paint([](int32_t, int32_t) { return Color{100, 100, 100, 0}; });
    part.connect(&input);
    // The wave resizes the rectangle to 16 x 16, where the same parameters start at x = 64 * 16 /
    // 256 = 4 and y = 8. Pixel (4, 8) is thus its first covered one. With an input the colour is
    // laid over it instead of being written as it is.
    input.invalidate();
    const PixelBuffer& over = (pixelsOf(part), part.readPixelBuffer());
    EXPECT_EQ(rgba(100, 100, 100, 1), over.at(0, 0));  // alpha 0 outside: colour kept
    EXPECT_EQ(bitmap::compositeOver({9, 8, 7, 6}, 6, {100, 100, 100, 0}), over.at(4, 8));
}

// [SECTION] PerlinNoise

TEST(PerlinNoise, NoOctavesGiveTransparentBlack) {
    PerlinNoise p;
    setInt(p, 0, 128);
    setInt(p, 2, 0);
    // Both colours are non-zero in every channel, so an all-zero result cannot be a blend of the
    // two.
    setColor(p, 5, {10, 20, 30, 40});
    setColor(p, 6, {200, 210, 220, 230});
    for (Color c : pixelsOf(p)) ASSERT_EQ(rgba(0, 0, 0, 0), c);
}

TEST(PerlinNoise, StretchesToTheFullRangeAndTakesOnlyTheInputSize) {
    SourceBitmap input(32, 16);
    PerlinNoise p;
    p.connect(&input);
    setInt(p, 0, 128);
    setInt(p, 2, 4);
    setInt(p, 3, 7);
    // Blending from all 0 to all 255 makes each channel carry the noise level itself, which is why
    // red and alpha must agree.
    setColor(p, 5, {0, 0, 0, 0});
    setColor(p, 6, {255, 255, 255, 255});
    const auto pixels = pixelsOf(p);
    ASSERT_EQ(32u * 16u, pixels.size());
    uint8_t lo = 255, hi = 0;
    for (Color c : pixels) {
        lo = std::min(lo, c.r);
        hi = std::max(hi, c.r);
        ASSERT_EQ(c.r, c.a);
    }
    EXPECT_EQ(0, lo);
    // The lowest value lands exactly on 0, but the highest goes through a rounded scale and a
    // truncation and may end at 254.
    EXPECT_GE(hi, 254);

    // Tileable noise repeats: its left and right columns blend into each other.
    setInt(p, 4, 1);
    // Only a change of the picture is checked here; the exact tileable pixels are compared in the
    // next test.
    const auto tiled = pixelsOf(p);
    EXPECT_NE(pixels, tiled);
}

// The fractal written out directly, every lattice value hashed at every sample: the class
// reuses a cell's values along a row, which must not change a single pixel.
std::vector<uint8_t> referenceNoise(int32_t width, int32_t height, int32_t octaves, int32_t seed,
                                    int32_t persistence, bool tileable) {
    // Float and double are mixed on purpose throughout this function: the comparison is exact, so
    // rounding at another place could change a byte.
    const float p = static_cast<float>(persistence) / 255.0f;
    float s = 0.0f;
    // Sums one term more than there are octaves, and doubles each, which keeps the amplitudes used
    // later to about one half in total. One octave at persistence 255 gives s = 4 and an amplitude
    // of 0.25.
    for (int32_t i = 0; i <= octaves; ++i)
        s = static_cast<float>(s + 2.0 * static_cast<float>(std::pow(double(p), i)));
    const float amp0 = 1.0f / s;
    auto lattice = [&](float a, float b) {
        int32_t ia = truncToInt(a), ib = truncToInt(b);
        // Truncation rounds towards zero, so negative coordinates step down one cell: -0.25 falls
        // in cell -1 with fraction 0.75. An exact -1 goes to cell -2 with fraction 1, which still
        // selects the value at -1.
        if (a < 0.0f) ia = bitmap::wrapSub(ia, 1);
        if (b < 0.0f) ib = bitmap::wrapSub(ib, 1);
        const float fa = std::fabs(static_cast<float>(double(a) - ia));
        const float fb = std::fabs(static_cast<float>(double(b) - ib));
        const int32_t ia1 = bitmap::wrapAdd(ia, 1), ib1 = bitmap::wrapAdd(ib, 1);
        const double ga = 1.0 - fa, gb = 1.0 - fb;
        return static_cast<float>(
            gb * (ga * hashNoise3(seed, ia, ib) + fa * hashNoise3(seed, ia1, ib)) +
            fb * (ga * hashNoise3(seed, ia, ib1) + fa * hashNoise3(seed, ia1, ib1)));
    };
    auto sum = [&](float a, float b) {
        double total = 0.5;
        float frequency = 1.0f, amplitude = amp0;
        for (int32_t i = 0; i < octaves; ++i) {
            total += double(amplitude) * lattice(frequency * a, frequency * b);
            frequency *= 2.0f;
            amplitude *= p;
        }
        return static_cast<float>(total);
    };
    std::vector<float> values;
    float b = 0.0f;
    // The coordinates grow by repeated float addition and are not computed as x / width. For sides
    // such as 33 or 48 the rounding errors pile up differently, so this must stay as it is.
    for (int32_t y = 0; y < height; ++y, b += 1.0f / static_cast<float>(height)) {
        float a = 0.0f;
        for (int32_t x = 0; x < width; ++x, a += 1.0f / static_cast<float>(width)) {
            const double ga = 1.0 - a, gb = 1.0 - b;
            // Blends four copies shifted by one period. At a = 0 only the unshifted copy counts;
            // as a nears 1 the copy at a - 1 takes over and approaches the value of the left
            // column, so the edges meet. The same holds vertically.
            values.push_back(tileable ? static_cast<float>(sum(a, b) * ga * gb +
                                                           sum(a - 1.0f, b) * double(a) * gb +
                                                           sum(a - 1.0f, b - 1.0f) * double(a) * b +
                                                           sum(a, b - 1.0f) * ga * b)
                                      : sum(a, b));
        }
    }
    const auto [lo, hi] = std::ranges::minmax(values);
    // Stretches the values so that the lowest becomes 0 and the highest about 1. With extremes
    // 0.25 and 0.75 the scale is 2, and 0.5 becomes 0.5 * 255, truncated to 127.
    const float scale = 1.0f / (std::max(hi, 0.0f) - std::min(lo, 1.0f));
    std::vector<uint8_t> grey;
    for (float v : values) {
        const auto t = static_cast<float>((double(v) - std::min(lo, 1.0f)) * scale);
        grey.push_back(bitmap::lowByte(truncToInt(double(t) * 255)));
    }
    return grey;
}

TEST(PerlinNoise, EveryPixelIsTheDirectlyComputedFractal) {
    struct Case {
        int32_t width, height, octaves, seed, persistence;
        bool tileable;
    };
    // The sides include ones whose reciprocal is not exact in float and 16, where it is; the seeds
    // include a negative and a very large one.
    const Case cases[] = {
        {48, 20, 6, 7, 150, true},  {48, 20, 6, 7, 150, false},      {33, 65, 1, 42, 90, true},
        {70, 9, 9, -5, 200, false}, {16, 16, 3, 1 << 30, 128, true},
    };
    for (const Case& c : cases) {
        SourceBitmap input(c.width, c.height);
        PerlinNoise p;
        p.connect(&input);
        setInt(p, 0, c.persistence);
        setInt(p, 2, c.octaves);
        setInt(p, 3, c.seed);
        setInt(p, 4, c.tileable ? 1 : 0);
        setColor(p, 5, {0, 0, 0, 0});
        setColor(p, 6, {255, 255, 255, 255});
        const std::vector<uint8_t> want =
            referenceNoise(c.width, c.height, c.octaves, c.seed, c.persistence, c.tileable);
        const auto got = pixelsOf(p);
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(want[i], got[i].r) << c.width << "x" << c.height << ", " << c.octaves
                                         << " octaves, tileable " << c.tileable << ", pixel " << i;
    }
}

// [SECTION] Text

TEST(Text, RangeSelectsCharacters) {
    struct Case {
        Vec2i range;
        int32_t length;
        Vec2i want;  // start, count
    };
    // A range runs from x up to but not including y, clamped to the text: 2..100 of 8 leaves 6
    // characters. If the end comes first, as in 5..2, the start drops to the end and the count is
    // 0.
    const Case cases[] = {
        {{5, 2}, 10, {2, 0}}, {{-3, 4}, 10, {0, 4}}, {{2, 100}, 8, {2, 6}},
        {{0, 8}, 8, {0, 8}},  {{-3, -1}, 8, {0, 0}}, {{9, 12}, 8, {8, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, Text::characterRange(c.range, c.length))
            << c.range.x << ".." << c.range.y << " of " << c.length;
    }
}

StreamWriter textRecord(const char* family, int32_t size, Vec2i range, const char* text,
                        int32_t style = 0, int32_t hint = 2) {
    // The order is the stream's own: the family name sits between size and style, and the text
    // comes last, after the range. Moving a field would make the loader read a string as a
    // parameter or the reverse.
    return StreamWriter()
        .constVec2i(16, 16)
        .constColor(255, 255, 255, 255)
        .constInt(size)
        .string(family)
        .constInt(style)
        .constInt(hint)
        .constVec2i(range.x, range.y)
        .string(text);
}

// Counts pixels with any alpha, which measures drawn text only when there is no input. It also
// relies on undrawn pixels being left alone, since compositing with coverage 0 would raise their
// alpha to 1 and count them all.
int32_t coveredPixels(BitmapOperator& op) {
    int32_t n = 0;
    for (Color c : pixelsOf(op)) n += c.a != 0;
    return n;
}

TEST(Text, LoadsItsStringsBetweenTheParametersAndDrawsTheSelectedCharacters) {
    Text t;
    loadFrom(t, textRecord("Arial", 40, {0, 8}, "Quillfen"));
    EXPECT_STREQ("Arial", t.fontFamily().c_str());
    EXPECT_STREQ("Quillfen", t.text().c_str());
    const int32_t whole = coveredPixels(t);
    // The bounds on the counts are loose because the exact glyph shapes depend on the font that is
    // found.
    EXPECT_GT(whole, 500);

    Text none;
    loadFrom(none, textRecord("Arial", 40, {5, 2}, "Quillfen"));
    EXPECT_EQ(0, coveredPixels(none));

    Text firstFour;
    // The start of -3 is clamped to 0, so this draws "Quil": something, but less than the whole
    // word.
    loadFrom(firstFour, textRecord("Arial", 40, {-3, 4}, "Quillfen"));
    const int32_t four = coveredPixels(firstFour);
    EXPECT_GT(four, 100);
    EXPECT_LT(four, whole);
}

TEST(Text, FindsMetricCompatibleFontsAndFallsBackForUnknownFamilies) {
    EXPECT_TRUE(bitmap::resolveFont("", 0).found) << "no family asks for the default";
    EXPECT_TRUE(bitmap::resolveFont("Arial", 0).found);
    EXPECT_TRUE(bitmap::resolveFont("Courier New", 0).found);
    EXPECT_TRUE(bitmap::resolveFont("Times New Roman", 1).found);
    // The flag reports whether the family was matched, not whether text can be drawn, as the
    // fallback below shows.
    EXPECT_FALSE(bitmap::resolveFont("No Such Family 123", 0).found);

    // The fallback still draws.
    Text t;
    loadFrom(t, textRecord("No Such Family 123", 40, {0, 5}, "hello"));
    EXPECT_GT(coveredPixels(t), 100);
}

TEST(Text, HintsAndStylesDrawWithoutTouchingUncoveredPixels) {
    for (int32_t hint : {0, 1, 2, 3, 4, -7}) {
        // The styles are four single bits and then all of them together.
        for (int32_t style : {0, 1, 2, 4, 8, 15}) {
            Text t;
            // The last character is a byte above 127, which is negative where char is signed, so
            // it must not be used directly as an index.
            loadFrom(t, textRecord("Times New Roman", 30, {0, 3}, "Aq\x80", style, hint));
            const int32_t n = coveredPixels(t);
            EXPECT_GT(n, 50) << "hint " << hint << " style " << style;
            // The limit is 100 full rows of the 512 x 512 image. If uncovered pixels were touched,
            // the count would come near 262144 and far exceed it.
            EXPECT_LT(n, 512 * 100) << "hint " << hint << " style " << style;
        }
    }
    // Absurd sizes draw nothing rather than allocating glyphs larger than any image.
    for (int32_t size : {0, -40, 1 << 30}) {
        Text t;
        loadFrom(t, textRecord("Arial", size, {0, 3}, "abc"));
        EXPECT_EQ(0, coveredPixels(t)) << size;
    }
}

}  // namespace
}  // namespace qf
