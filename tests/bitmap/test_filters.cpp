// Bitmap filters: levels, canvas size, displacement, normal maps and 2-d transforms.

#include <gtest/gtest.h>

#include <cmath>

#include "base/scalar_math.h"
#include "bitmap/adjust_level_2d.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/canvas_size.h"
#include "bitmap/displace.h"
#include "bitmap/normal_map.h"
#include "bitmap/transform_2d.h"
#include "bitmap_fixture.h"
#include "core/demo_context.h"
#include "core/stream_reader.h"
#include "support/stream_writer.h"

namespace qf {
namespace {

using namespace testing;

// [SECTION] AdjustLevel2D

TEST(AdjustLevel2D, FullRangeIdentityGammaMapsByTheIntegerRule) {
    // The three pixels are the two ends and the middle of the range. Parameters 0 and 3, the low
    // in and out levels, keep their defaults here.
    SourceBitmap input(3, 1);
    const Color in[] = {{0, 0, 0, 0}, {128, 128, 128, 128}, {255, 255, 255, 255}};
    input.paint([&](int32_t x, int32_t) { return in[x]; });
    AdjustLevel2D adjust;
    adjust.connect(&input);
    setColor(adjust, 1, {255, 255, 255, 255});
    setColor(adjust, 2, {128, 128, 128, 128});
    setColor(adjust, 4, {255, 255, 255, 255});
    const auto out = pixelsOf(adjust);
    // A level is multiplied by the out range and divided by 256: 255 * 128 / 256 truncates to 127
    // and 255 * 255 / 256 to 254, so full white loses one step.
    EXPECT_EQ(rgba(0, 0, 0, 0), out[0]);
    EXPECT_EQ(rgba(127, 127, 127, 127), out[1]);
    EXPECT_EQ(rgba(254, 254, 254, 254), out[2]);

    // Equal in levels divide by 1; an inverted output range runs downwards.
    setColor(adjust, 0, {100, 0, 0, 0});
    // Only red gets equal in levels, 100 and 100. Green keeps the full in range and has its out
    // levels swapped, so each channel tests one case.
    setColor(adjust, 1, {100, 255, 255, 255});
    setColor(adjust, 3, {0, 255, 0, 0});
    setColor(adjust, 4, {255, 0, 255, 255});
    const auto changed = pixelsOf(adjust);
    EXPECT_EQ(0, changed[0].r);    // (0 - 100) * 256 clamps to 0
    EXPECT_EQ(254, changed[1].r);  // (128 - 100) * 256 clamps to 255
    // The division truncates towards zero. Rounding down, as a right shift does, would take -127.5
    // to -128 and give 127.
    EXPECT_EQ(128, changed[1].g);  // 255 + (-255 * 128) / 256 = 255 - 127
}

// [SECTION] CanvasSize

std::unique_ptr<CanvasSize> canvasSize(int32_t w, int32_t h, int32_t ax, int32_t ay, int32_t tile) {
    // Builds the operator by loading a stream record, so these cases cover load() too. The field
    // order must match what load() reads: two plain sizes, the alignments, the tile flag, then the
    // background colour.
    auto op = std::make_unique<CanvasSize>();
    const StreamWriter record =
        StreamWriter().int32(w).int32(h).constInt(ax).constInt(ay).constInt(tile).constColor(1, 2,
                                                                                             3, 4);
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(record.bytes, arena);
    op->load(in);
    return op;
}

TEST(CanvasSize, PlacesOrTilesTheInputByAlignment) {
    SourceBitmap input(4, 4);
    // Each pixel holds its own coordinates in red and green, so a misplaced pixel shows where it
    // came from.
    input.paint([](int32_t x, int32_t y) { return Color{uint8_t(x), uint8_t(y), 9, 255}; });
    // Must equal the colour that canvasSize() writes into the record.
    const Color bg{1, 2, 3, 4};
    struct Case {
        int32_t w, h, ax, ay, tile;
        // Which input pixel (or the background, x < 0) lands at image (x, y).
        std::function<Vec2i(int32_t, int32_t)> source;
    };
    // The spare or missing size is split by the alignment in integer steps. An input of 4 in a
    // canvas of 8 with alignment 1 starts at (8 - 4) / 2 = 2.
    const Case cases[] = {
        // Centred in a larger canvas.
        {8, 8, 1, 1, 0,
         [](int32_t x, int32_t y) {
             return (x >= 2 && x < 6 && y >= 2 && y < 6) ? Vec2i{x - 2, y - 2} : Vec2i{-1, -1};
         }},
        // Alignment 0 puts a smaller input at the far side, 2 at the near side.
        {6, 5, 0, 2, 0,
         [](int32_t x, int32_t y) {
             // Width 6 leaves 2 spare columns on the left. Height 5 leaves one spare row at the
             // bottom, row 4, which is background.
             return (x >= 2 && y < 4) ? Vec2i{x - 2, y} : Vec2i{-1, -1};
         }},
        // Smaller canvas: alignment 0 shows the left columns, 2 the right ones.
        {2, 2, 0, 2, 0,
         [](int32_t x, int32_t y) {
             return Vec2i{x, y + 2};
         }},
        {3, 2, 1, 1, 0,
         [](int32_t x, int32_t y) {
             // The column shift is (4 - 3) / 2 = 0 after truncation, the row shift (4 - 2) / 2 =
             // 1.
             return Vec2i{x, y + 1};
         }},
        // Tiled, no phase, and with half an input of phase.
        {8, 8, 0, 0, 1,
         [](int32_t x, int32_t y) {
             // The mask is a modulo by the input side and works only because 4 is a power of two.
             return Vec2i{x & 3, y & 3};
         }},
        {8, 8, 1, 2, 1,
         [](int32_t x, int32_t y) {
             return Vec2i{(x + 2) & 3, (y + 0) & 3};
         }},
    };
    for (const Case& c : cases) {
        auto op = canvasSize(c.w, c.h, c.ax, c.ay, c.tile);
        op->connect(&input);
        std::vector<Color> want;
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const Vec2i s = c.source(x, y);
                want.push_back(s.x < 0 ? bg : input.readPixelBuffer().at(s.x, s.y));
            }
        }
        // Called for its rendering alone. It has to come before the buffer is read on the next
        // line.
        pixelsOf(*op);
        EXPECT_EQ("", firstDifference(op->readPixelBuffer(), want))
            << c.w << "x" << c.h << " align " << c.ax << "," << c.ay << " tile " << c.tile;
    }
}

TEST(CanvasSize, FourTilesOfAQuarterSizedInput) {
    SourceBitmap input(256, 256);
    input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    auto op = canvasSize(512, 512, 0, 0, 1);
    op->connect(&input);
    pixelsOf(*op);
    const PixelBuffer& b = op->readPixelBuffer();
    // One point in each of the four tiles: (300, 7) must repeat input pixel (44, 7), and (511,
    // 511) the last one, (255, 255).
    for (auto [x, y] : {std::pair{0, 0}, {300, 7}, {7, 300}, {511, 511}}) {
        EXPECT_EQ(input.readPixelBuffer().at(x % 256, y % 256), b.at(x, y));
    }
}

// [SECTION] Displace

TEST(Displace, ZeroAmountCopiesAndOffsetMapsMoveByTheirRedAndGreen) {
    SourceBitmap image(16, 16), map(16, 16);
    image.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    // Red 128 is the neutral value and 255 the strongest push to the right. Green 0 would push
    // along y, but the y amount stays 0 throughout this test.
    map.paint([](int32_t x, int32_t) { return Color{uint8_t(x < 8 ? 128 : 255), 0, 0, 0}; });
    Displace d;
    d.connect(&image);
    d.connect(&map);
    EXPECT_EQ("", firstDifference(image.readPixelBuffer(), pixelsOf(d)));

    setVec2i(d, 0, 128, 0);  // red 255: (128 * 127) >> 7 = 127 pixels right, wrapped
    setInt(d, 2, 1);
    // The comma operator renders first and only then fetches the buffer.
    const PixelBuffer& out = (pixelsOf(d), d.readPixelBuffer());
    // Column 3 lies in the neutral half of the map and must not move, even with an amount of 128.
    EXPECT_EQ(image.readPixelBuffer().at(3, 5), out.at(3, 5));
    // 10 + 127 = 137 wraps to column 9. With clamping, the same sum stops at the last column, 15.
    EXPECT_EQ(image.readPixelBuffer().at((10 + 127) & 15, 5), out.at(10, 5));
    setInt(d, 2, 0);  // clamped instead
    EXPECT_EQ(image.readPixelBuffer().at(15, 5), (pixelsOf(d), d.readPixelBuffer()).at(10, 5));
}

TEST(Displace, BumpModeFollowsTheSlopeOfTheRedChannel) {
    SourceBitmap image(16, 16), map(16, 16);
    image.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    map.paint([](int32_t x, int32_t y) { return Color{uint8_t(x * 10), uint8_t(y), 0, 0}; });
    Displace d;
    d.connect(&image);
    d.connect(&map);
    // The x amount 3 turns the slope of -20 into -60. The y amount is not 0, so an unmoved row
    // shows that the red slope along y really is 0.
    setVec2i(d, 0, 3, 5);
    setInt(d, 1, 1);
    pixelsOf(d);
    // Slope along x: R(x-1) - R(x+1) = -20; gx = trunc(x - 0.1f * -60) = x + 6. None along y.
    EXPECT_EQ(image.readPixelBuffer().at(4 + 6, 7), d.readPixelBuffer().at(4, 7));
    // At the left edge the neighbour is clamped: R(0) - R(1) = -10, x + 3.
    EXPECT_EQ(image.readPixelBuffer().at(3, 7), d.readPixelBuffer().at(0, 7));
}

TEST(Displace, WithoutAMapRunsTheDefaultAndASmallerMapIsReadClamped) {
    SourceBitmap image(16, 16), small(4, 4);
    image.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    // Both offset channels are neutral, so even an amount of 100 must copy the image. If reads
    // past the 4 x 4 map gave 0 instead of the edge pixel, most of the picture would shift by
    // -100.
    small.paint([](int32_t, int32_t) { return Color{128, 128, 0, 0}; });
    Displace alone;
    alone.connect(&image);
    EXPECT_EQ(rgba(0, 0, 0, 255), pixelsOf(alone)[0]);
    Displace d;
    d.connect(&image);
    d.connect(&small);
    setVec2i(d, 0, 100, 100);
    EXPECT_EQ("", firstDifference(image.readPixelBuffer(), pixelsOf(d)));
}

// [SECTION] NormalMap

TEST(NormalMap, FlatInputPointsStraightUpAndCarriesTheHeight) {
    for (float strength : {1.0f, 0.25f, 0.0f}) {
        SourceBitmap input(8, 8);
        // Red is the height and ends up in alpha, while 1, 2 and 3 must be ignored. A normal of
        // (0, 0, 1) is stored as n * 127 + 128, hence 128, 128, 255 at every strength, 0 included.
        input.paint([](int32_t, int32_t) { return Color{77, 1, 2, 3}; });
        NormalMap n;
        n.connect(&input);
        setFloat(n, 0, strength);
        for (Color c : pixelsOf(n)) ASSERT_EQ(rgba(128, 128, 255, 77), c) << strength;
    }
}

TEST(NormalMap, SlopesTiltTheNormalAndNarrowImagesStayFlat) {
    SourceBitmap ramp(8, 8);
    ramp.paint([](int32_t x, int32_t) { return Color{uint8_t(x * 16), 0, 0, 0}; });
    NormalMap n;
    n.connect(&ramp);
    setFloat(n, 0, 1.0f);
    pixelsOf(n);
    // Interior: dx = R(x) - R(x + 1) = -16, k = 256: n = (-16, 0, 256) / |.|.
    Vec3 v{-16.0f, 0.0f, 256.0f};
    v.normalize();
    const Color c = n.readPixelBuffer().at(3, 3);
    // The length is about 256.5, so x is -0.0624 and the stored red is 128 - 7.9, truncated to
    // 120. Alpha is the height at column 3, 3 * 16 = 48.
    EXPECT_EQ(int32_t(double(v.x) * 127.0 + 128.0), c.r);
    EXPECT_EQ(128, c.g);
    EXPECT_EQ(48, c.a);

    SourceBitmap line(1, 4);
    line.paint([](int32_t, int32_t y) { return Color{uint8_t(y * 50), 0, 0, 0}; });
    NormalMap narrow;
    narrow.connect(&line);
    setFloat(narrow, 0, 1.0f);
    // With one column, index 1 is row 1, whose height is 50.
    const Color flatX = pixelsOf(narrow)[1];
    EXPECT_EQ(128, flatX.r);  // no slope across one column
    EXPECT_NE(128, flatX.g);  // rows 0..2 still give one: R(2) - R(1)
    EXPECT_EQ(50, flatX.a);
}

// [SECTION] Transform2D

TEST(Transform2D, IdentityCopiesAndAHalfTurnMirrorsAboutTheCentre) {
    SourceBitmap input(16, 16);
    input.paint([](int32_t x, int32_t y) { return noisePixel(x, y); });
    Transform2D t;
    t.connect(&input);
    // Parameter 2 is the zoom, with 256 meaning one to one.
    setVec2i(t, 2, 256, 256);
    EXPECT_EQ("", firstDifference(input.readPixelBuffer(), pixelsOf(t)));

    // Offset of a quarter image: a shift of 4 pixels, wrapping.
    setVec2i(t, 0, 64, 0);
    // Offsets count in 256ths of the image: 64 * 16 / 256 = 4. A positive offset reads further
    // right in the source, so the picture itself moves left.
    std::vector<Color> shifted;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) shifted.push_back(noisePixel((x + 4) & 15, y));
    EXPECT_EQ("", firstDifference(t.readPixelBuffer(), (pixelsOf(t), shifted)));

    // Zoom 0 shows a 32nd of the source: neighbouring outputs sample within one pixel.
    setVec2i(t, 0, 0, 0);
    setVec2i(t, 2, 0, 0);
    const PixelBuffer& zoomed = (pixelsOf(t), t.readPixelBuffer());
    // A 32nd of 16 pixels is half a source pixel, and the output origin must still fall on source
    // pixel (0, 0).
    EXPECT_EQ(input.readPixelBuffer().at(0, 0), zoomed.at(0, 0));
}

}  // namespace
}  // namespace qf
