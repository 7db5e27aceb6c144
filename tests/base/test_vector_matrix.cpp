// Vectors, colours, scalar helpers, constants and Matrix4.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "base/color.h"
#include "base/constants.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"
#include "base/vector.h"

namespace qf {
namespace {

// Pins down the exact numeric behaviour of the vector, colour, scalar and 4x4 matrix code, mostly
// by running tables of inputs and hand-worked results through one loop per test. The helpers
// compare bit for bit where a function must return a value untouched or exactly, and within a
// tolerance where trigonometry or a different order of operations rounds. Expected rotations and
// matrix products are recomputed in double from their definitions, so the code is not checked
// against itself. Random matrices come from fixed-seed generators local to a test, so runs repeat
// and tests do not depend on their order.
constexpr float kHalfPi = 1.57079632679f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bit-for-bit equality, so that -0 and +0 differ.
void expectSameBits(const Vec3& expected, const Vec3& actual) {
    // Compared as integers, two NaNs with the same bits also count as equal, which a float
    // comparison would deny.
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.x), std::bit_cast<uint32_t>(actual.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.y), std::bit_cast<uint32_t>(actual.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.z), std::bit_cast<uint32_t>(actual.z));
}

// The tolerance is absolute per component, so the default suits values around one. A tolerance of
// 0 demands equal values but, unlike expectSameBits, still takes -0 for +0.
void expectNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Uses float equality, so a zero whose sign depends on how products were formed still matches. The
// reported index is the position in m, where i % 4 is the row and i / 4 the column.
void expectSameMatrix(const Matrix4& expected, const Matrix4& actual) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expected.m[i], actual.m[i]) << "element " << i;
}

void expectNearMatrix(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
    }
}

// The generator is taken by reference so that successive calls give different matrices. Entries
// within ±3 keep each element of a product within 4 · 9 = 36, where float rounding stays well
// below the 1e-4 used for products.
Matrix4 randomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    Matrix4 r;
    for (float& e : r.m) e = d(rng);
    return r;
}

// ---------------------------------------------------------------------------------------
// Vectors

TEST(Vec3, DotAndCrossFollowTheRightHandRule) {
    struct Case {
        Vec3 a, b;
        float dot;
        Vec3 cross;
    };
    // The first three rows are the cyclic unit products, and the fourth swaps the factors to flip
    // the sign. Row five: (2·6 - 3·5, 3·4 - 1·6, 1·5 - 2·4) = (-3, 6, -3). Small integers are
    // exact in float, hence the zero tolerance below.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0, {0, 0, 1}},    {{0, 1, 0}, {0, 0, 1}, 0, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, 0, {0, 1, 0}},    {{0, 1, 0}, {1, 0, 0}, 0, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, 32, {-3, 6, -3}}, {{2, 0, 0}, {5, 0, 0}, 10, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dot, Vec3::dot(c.a, c.b));
        expectNear(c.cross, Vec3::cross(c.a, c.b), 0.0f);
    }
}

TEST(Vec3, ArithmeticForms) {
    Vec3 v;
    v.set(1, 2, 3);
    expectSameBits({5, 7, 9}, Vec3::add(v, {4, 5, 6}));
    expectSameBits({-3, -3, -3}, Vec3::subtract(v, {4, 5, 6}));
    expectSameBits({2, 4, 6}, Vec3::scale(v, 2));
    // The compound forms change v in place, so the checks from here on build on each other: (1, 2,
    // 3) becomes (2, 3, 4), then (1, 1.5, 2), whose squared length is 1 + 2.25 + 4 = 7.25.
    v += {1, 1, 1};
    expectSameBits({2, 3, 4}, v);
    v *= 0.5f;
    expectSameBits({1, 1.5f, 2}, v);
    EXPECT_EQ(29.0f / 4.0f, v.lengthSquared());
}

TEST(Vec3, NormalizeGivesUnitLengthAndLeavesZeroAlone) {
    // The extreme magnitudes still have squares that fit a normal float: 1e-15 gives 1e-30, and
    // three components of 1e18 sum to 3e36, below the maximum of about 3.4e38.
    const Vec3 cases[] = {
        {3, 4, 0}, {0, 0, -2}, {1e-15f, 0, 0}, {1e18f, -1e18f, 1e18f}, {0.1f, 0.2f, 0.3f}};
    for (const Vec3& c : cases) {
        Vec3 n = c;
        n.normalize();
        EXPECT_NEAR(1.0f, n.length(), 1e-6f);
        // Same direction: the cross product with the input vanishes relative to its size.
        expectNear({0, 0, 0}, Vec3::cross(n, Vec3::scale(c, 1.0f / c.length())));
        // The cross product also vanishes for opposite vectors, so the positive dot product is
        // what rules out a flipped result.
        EXPECT_GT(Vec3::dot(n, c), 0.0f);
    }
    // A zero vector has no direction, and dividing it by its own length would turn every component
    // into NaN.
    Vec3 zero;
    zero.normalize();
    expectSameBits({0, 0, 0}, zero);
}

TEST(Vec3, LerpReturnsTheEndpointsExactlyOutsideZeroToOne) {
    // a.x = -0 tells a returned a from a + (b - a)·0, which is +0; with a.y = 1e8 and
    // b.y = 1, a + (b - a)·1 is 0, not b.
    const Vec3 a = {-0.0f, 1e8f, 2.0f};
    const Vec3 b = {3.0f, 1.0f, -2.0f};
    struct Case {
        float t;
        Vec3 expected;
    };
    // The huge values of t show that nothing is extrapolated. At 0.25, x = 0 + 3 · 0.25 = 0.75 and
    // z = 2 - 4 · 0.25 = 1. The y entry is spelled out in the same order as a + (b - a)·t because
    // it must round to the same bits.
    const Case cases[] = {
        {-0.5f, a},
        {0.0f, a},
        {-1e30f, a},
        {1.0f, b},
        {7.0f, b},
        {1e30f, b},
        {0.25f, {0.75f, 1e8f + (1.0f - 1e8f) * 0.25f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        expectSameBits(c.expected, Vec3::lerp(a, b, c.t));
    }
}

TEST(Vec3, ApproxEqualsIsStrictlyWithinEpsilonPerComponent) {
    struct Case {
        Vec3 a, b;
        bool equal;
    };
    // Offsets of 0.0005 lie inside the 0.001 bound and 0.002 outside, tried on each component in
    // turn. The NaN row needs a comparison that must succeed: rejecting only when the difference
    // reaches EPSILON would let NaN through, since that test is false too.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2, 3}, {1.0005f, 2.0005f, 3.0005f}, true},
        {{1, 2, 3}, {0.9995f, 1.9995f, 2.9995f}, true},
        {{1, 2, 3}, {1.002f, 2, 3}, false},
        {{1, 2, 3}, {1, 2.002f, 3}, false},
        {{1, 2, 3}, {1, 2, 2.998f}, false},
        {{0, 0, 0}, {EPSILON, 0, 0}, false},  // the bound itself is outside
        {{0, 0, 0}, {0, 0, -EPSILON}, false},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, Vec3::approxEquals(c.a, c.b))
            << "(" << c.b.x << ", " << c.b.y << ", " << c.b.z << ")";
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(c.equal, Vec3::approxEquals(c.b, c.a));
    }
}

TEST(Vec3, RotateAroundAUnitAxisMatchesRodrigues) {
    struct Case {
        Vec3 v, axis;
        float angle;
    };
    // Every axis here has unit length, for example 0.48² + 0.6² + 0.64² = 1, because the reference
    // formula holds only for unit axes.
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, kHalfPi},     {{1, 2, 3}, {0, 1, 0}, 0.3f},
        {{1, 2, 3}, {0.6f, 0, 0.8f}, -2.0f}, {{-4, 1, 0.5f}, {0.48f, 0.6f, 0.64f}, 5.0f},
        {{0, 1, 0}, {1, 0, 0}, 3.14159265f},
    };
    for (const Case& c : cases) {
        // v cos a + (k × v) sin a + k (k·v)(1 - cos a), in double.
        const double k[3] = {c.axis.x, c.axis.y, c.axis.z};
        const double v[3] = {c.v.x, c.v.y, c.v.z};
        // The angle is widened from the same float the tested function receives, so the reference
        // does not turn by a slightly different angle.
        const double co = std::cos(double(c.angle)), si = std::sin(double(c.angle));
        const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
        const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                               k[0] * v[1] - k[1] * v[0]};
        Vec3 expected;
        expected.set(float(v[0] * co + kxv[0] * si + k[0] * kv * (1 - co)),
                     float(v[1] * co + kxv[1] * si + k[1] * kv * (1 - co)),
                     float(v[2] * co + kxv[2] * si + k[2] * kv * (1 - co)));
        expectNear(expected, Vec3::rotateAround(c.v, c.axis, c.angle), 1e-5f);
    }
    // Counter-clockwise seen from the tip of the axis.
    expectNear({0, 1, 0}, Vec3::rotateAround({1, 0, 0}, {0, 0, 1}, kHalfPi));
}

TEST(Vec3, RotateAroundUsesTheUnnormalisedAxisLength) {
    // With axis (0, 2, 0) the axial part of v = (1, 1, 0) counts twice: p = (0, 2, 0), and
    // the radial part (1, -1, 0) is what turns.
    expectNear({1, 1, 0}, Vec3::rotateAround({1, 1, 0}, {0, 2, 0}, 0.0f));
    // After a quarter turn the radial part points along axis × radial = (0, 0, -2), keeping its
    // own length √2, and is added to p = (0, 2, 0). A half turn negates it instead: (0, 2, 0) -
    // (1, -1, 0) = (-1, 3, 0).
    expectNear({0, 2, -std::sqrt(2.0f)}, Vec3::rotateAround({1, 1, 0}, {0, 2, 0}, kHalfPi));
    expectNear({-1, 3, 0}, Vec3::rotateAround({1, 1, 0}, {0, 2, 0}, 2 * kHalfPi));
}

TEST(Vec3, RotateAroundLeavesVectorsAlongAUnitAxisUnchanged) {
    // The result must be the input itself, not its recomputed axial part: in the last row that
    // part is (0, 0, 3) and would lose the 0.0004. For the slanted axis, rounding may leave a tiny
    // radial remainder, which must not be turned either.
    const struct {
        Vec3 v, axis;
    } cases[] = {
        {{0, 2, 0}, {0, 1, 0}}, {{0, -5, 0}, {0, 1, 0}},      {{1.2f, 0, 1.6f}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 1}}, {{0.0004f, 0, 3}, {0, 0, 1}},  // radial part below EPSILON
    };
    for (const auto& c : cases) {
        for (float angle : {0.5f, 3.0f, -1.0f}) {
            expectSameBits(c.v, Vec3::rotateAround(c.v, c.axis, angle));
        }
    }
}

TEST(Vec2, AddSubtract) {
    const Vec2 s = Vec2::add({1, 2}, {0.5f, -4});
    EXPECT_EQ(1.5f, s.x);
    EXPECT_EQ(-2.0f, s.y);
    const Vec2 d = Vec2::subtract({1, 2}, {0.5f, -4});
    EXPECT_EQ(0.5f, d.x);
    EXPECT_EQ(6.0f, d.y);
}

TEST(Vec2i, ComparesBothComponentsExactly) {
    // The {1, 2} against {2, 1} row catches a comparison that ignores which component is which,
    // and the empty braces show that a default Vec2i is (0, 0).
    const struct {
        Vec2i a, b;
        bool equal;
    } cases[] = {
        {{640, 480}, {640, 480}, true},
        {{640, 480}, {641, 480}, false},
        {{640, 480}, {640, 481}, false},
        {{1, 2}, {2, 1}, false},
        {{0, 0}, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

// ---------------------------------------------------------------------------------------
// Colour and constants

TEST(Color, DefaultsToOpaqueBlack) {
    const Color c;
    EXPECT_EQ(0, c.r);
    EXPECT_EQ(0, c.g);
    EXPECT_EQ(0, c.b);
    EXPECT_EQ(255, c.a);
    EXPECT_EQ(OPAQUE_BLACK, c);
}

TEST(Color, WordIsAabbggrrAndMatchesTheMemoryLayout) {
    const Color c = {0x11, 0x22, 0x33, 0x44};
    // Red is the lowest byte: 0x11 + (0x22 << 8) + (0x33 << 16) + (0x44 << 24). The explicit word
    // is needed because a round trip alone would also pass if both conversions swapped the same
    // channels.
    EXPECT_EQ(0x44332211u, c.toWord());
    EXPECT_EQ(c, Color::fromWord(0x44332211u));
    for (uint32_t word : {0u, 0xffffffffu, 0xff000000u, 0x000000ffu, 0x80402010u}) {
        EXPECT_EQ(word, Color::fromWord(word).toWord());
    }
    // The word equals the bytes in memory only where the lowest byte is stored first. A big-endian
    // machine would read r, g, b, a as 0x11223344.
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t stored;
        std::memcpy(&stored, &c, sizeof stored);
        EXPECT_EQ(c.toWord(), stored);
    }
}

TEST(Constants, Values) {
    // Other tables are built around this value, such as the 0.0005 and 0.002 offsets for
    // approxEquals and the 0.0004 radial part for rotateAround, so changing it means revisiting
    // them.
    EXPECT_EQ(0.001f, EPSILON);
    // A default Matrix4 is the identity. Later tests rely on this when they set only a few
    // elements.
    expectSameMatrix(Matrix4{}, IDENTITY_MATRIX);
    expectSameBits({0, 0, 0}, ZERO_VECTOR);
    EXPECT_EQ((Color{0, 0, 0, 255}), OPAQUE_BLACK);
    EXPECT_EQ((Color{0, 0, 0, 0}), TRANSPARENT_BLACK);
}

// ---------------------------------------------------------------------------------------
// Scalar helpers

TEST(ScalarMath, RoundToIntAddsAHalfInDoubleAndTruncates) {
    // Adding a half and truncating is not rounding to nearest for negative input: -1.7 + 0.5 =
    // -1.2 gives -1, and -2147483648 + 0.5 gives -2147483647.
    const struct {
        float x;
        int32_t expected;
    } cases[] = {
        {2.5f, 3},
        {-2.5f, -2},
        {-1.7f, -1},
        {-0.4f, 0},
        {-0.5f, 0},
        {1.5f, 2},
        {0.0f, 0},
        {2.4999998f, 2},
        {0.49999997f, 0},             // in float, + 0.5 would round up to 1
        {8388609.0f, 8388609},        // 2^23 + 1: in float, + 0.5 would round to even
        {2147483520.0f, 2147483520},  // largest float below 2^31
        {-2147483648.0f, -2147483647},
        {3e9f, INT32_MIN},  // out of range: the processor's answer
        {-3e9f, INT32_MIN},
        {kNaN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, roundToInt(c.x)) << c.x;
}

TEST(ScalarMath, ClampTestsTheLowerBoundFirst) {
    // lo, hi, v, expected; the last rows have lo > hi, where the order of tests shows.
    const struct {
        int32_t lo, hi, v, expected;
    } cases[] = {
        {0, 10, -1, 0},  {0, 10, 11, 10}, {0, 10, 5, 5}, {0, 10, 0, 0},
        {0, 10, 10, 10}, {5, 1, 3, 5},    {5, 1, 7, 1},  {5, 1, 0, 5},
    };
    // With lo = 5 and hi = 1, the value 3 is below lo and becomes 5 with no further test, whereas
    // testing hi first would give 1. The value 7 passes the lower test and is cut to 1.
    for (const auto& c : cases) {
        int32_t i = c.v;
        clampInt(i, c.lo, c.hi);
        EXPECT_EQ(c.expected, i) << c.v << " in " << c.lo << ".." << c.hi;
        float f = static_cast<float>(c.v);
        clampFloat(f, static_cast<float>(c.lo), static_cast<float>(c.hi));
        EXPECT_EQ(static_cast<float>(c.expected), f) << c.v << " in " << c.lo << ".." << c.hi;
    }
    // Both comparisons with NaN are false, so it passes through. Callers cannot count on
    // clampFloat for a result within the bounds when the input may be NaN.
    float nan = kNaN;
    clampFloat(nan, 0.0f, 1.0f);
    EXPECT_TRUE(std::isnan(nan));
}

TEST(ScalarMath, ClampToByte) {
    const struct {
        // The rows just outside the range tell clamping from narrowing to a byte, which would turn
        // -1 into 255 and 256 into 0.
        int32_t v, expected;
    } cases[] = {{-1, 0},    {0, 0},         {128, 128},      {255, 255},
                 {256, 255}, {INT32_MIN, 0}, {INT32_MAX, 255}};
    for (const auto& c : cases) {
        int32_t v = c.v;
        clampToByte(v);
        EXPECT_EQ(c.expected, v) << c.v;
    }
}

TEST(ScalarMath, IsPowerOfTwoCountsZero) {
    // Zero passes, as it does in the common test n & (n - 1) == 0, so a caller that needs a
    // nonzero size must check for that separately. The top-bit rows need n to be unsigned.
    const struct {
        uint32_t n;
        bool expected;
    } cases[] = {{0, true},           {1, true},           {2, true},
                 {3, false},          {6, false},          {1024, true},
                 {1023, false},       {0x80000000u, true}, {0x80000001u, false},
                 {0xffffffffu, false}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, isPowerOfTwo(c.n)) << c.n;
}

// ---------------------------------------------------------------------------------------
// Matrix4

TEST(Matrix4, SetIdentityAndSetDiagonal) {
    Matrix4 m;
    // The filler 7 makes untouched elements visible: setDiagonal may write only elements 0, 5 and
    // 10, leaving even element 15 alone, while setIdentity must overwrite all sixteen.
    for (float& e : m.m) e = 7.0f;
    m.setDiagonal({1, 2, 3});
    for (int i = 0; i < 16; ++i) {
        const float expected = i == 0 ? 1.0f : i == 5 ? 2.0f : i == 10 ? 3.0f : 7.0f;
        EXPECT_EQ(expected, m.m[i]) << "element " << i;
    }
    m.setIdentity();
    expectSameMatrix(IDENTITY_MATRIX, m);
}

TEST(Matrix4, MultiplyByIdentityChangesNothing) {
    std::mt19937 rng(1);
    for (int i = 0; i < 10; ++i) {
        const Matrix4 b = randomMatrix(rng);
        Matrix4 out;
        // Exact equality is fair here: each element is a sum of one value times 1 and three zero
        // terms, so nothing rounds.
        Matrix4::multiply(out, IDENTITY_MATRIX, b);
        expectSameMatrix(b, out);
        Matrix4::multiply(out, b, IDENTITY_MATRIX);
        expectSameMatrix(b, out);
    }
}

TEST(Matrix4, ProductAppliesTheRightFactorFirst) {
    // Against the definition in double, and as an action on points: (a·b)p = a(bp).
    std::mt19937 rng(2);
    for (int i = 0; i < 20; ++i) {
        const Matrix4 a = randomMatrix(rng), b = randomMatrix(rng);
        Matrix4 out;
        for (float& e : out.m) e = 99.0f;  // multiply must clear it
        Matrix4::multiply(out, a, b);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                // Element (r, c) of the product is the sum over k of a(r, k) · b(k, c), with (r,
                // k) stored at 4k + r. Casting one factor makes the whole sum double.
                for (int k = 0; k < 4; ++k) sum += double(a.m[4 * k + r]) * b.m[4 * c + k];
                EXPECT_NEAR(sum, out.m[4 * c + r], 1e-4);
            }
        }
        const Vec4 p = {0.5f, -1.0f, 2.0f, 1.0f};
        const Vec4 viaProduct = Matrix4::transformVec4(out, p);
        const Vec4 stepwise = Matrix4::transformVec4(a, Matrix4::transformVec4(b, p));
        // The two routes round in a different order, so they agree only within a tolerance, while
        // the operator below must match multiply exactly.
        EXPECT_NEAR(stepwise.x, viaProduct.x, 1e-4f);
        EXPECT_NEAR(stepwise.y, viaProduct.y, 1e-4f);
        EXPECT_NEAR(stepwise.z, viaProduct.z, 1e-4f);
        EXPECT_NEAR(stepwise.w, viaProduct.w, 1e-4f);
        expectSameMatrix(out, a * b);
    }
}

TEST(Matrix4, TransformPointIgnoresTheBottomRow) {
    Matrix4 m;
    m.m[12] = 10;
    m.m[13] = 20;
    m.m[14] = 30;
    m.m[3] = 5;  // a projective bottom row, which a point transform must not divide by
    m.m[15] = 2;
    expectSameBits({11, 22, 33}, Matrix4::transformPoint(m, {1, 2, 3}));

    // Here the bottom row does count: w = 5 · 1 + 2 · 1 = 7. Had transformPoint divided by it, x
    // would be 11 / 7 rather than 11.
    const Vec4 full = Matrix4::transformVec4(m, {1, 2, 3, 1});
    EXPECT_EQ(11.0f, full.x);
    EXPECT_EQ(33.0f, full.z);
    EXPECT_EQ(5.0f + 2.0f, full.w);
    const Vec4 direction = Matrix4::transformVec4(m, {1, 2, 3, 0});
    EXPECT_EQ(1.0f, direction.x);  // w = 0: no translation
    EXPECT_EQ(5.0f, direction.w);
}

TEST(Matrix4, ElementRowColumnLayout) {
    // Element (r, c) is m[4c + r]: a matrix with only (0, 1) set sends y into x.
    Matrix4 m;
    // The default identity has to be cleared first, or its diagonal would send y into y as well.
    for (float& e : m.m) e = 0.0f;
    m.m[4 * 1 + 0] = 1.0f;
    const Vec4 v = Matrix4::transformVec4(m, {0, 1, 0, 0});
    EXPECT_EQ(1.0f, v.x);
    EXPECT_EQ(0.0f, v.y);
}

TEST(Matrix4, TransposeSwapsAllOffDiagonalPairs) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    m.transpose();
    for (int r = 0; r < 4; ++r) {
        // Before the transpose (r, c) held its own index 4c + r, so afterwards it must hold 4r +
        // c; for instance, elements 1 and 4 trade places.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(static_cast<float>(4 * r + c), m.m[4 * c + r]);
    }
}

TEST(Matrix4, FromEulerAnglesRotatesAboutXThenYThenZ) {
    const struct {
        Vec3 angles, point, expected;
    } cases[] = {
        {{kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // counter-clockwise seen from +x
        {{0, kHalfPi, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},
        // x first: (0, 1, 0) -> (0, 0, 1), which z leaves; z first would give (-1, 0, 0).
        {{kHalfPi, 0, kHalfPi}, {0, 1, 0}, {0, 0, 1}},
        // y before z: (0, 0, 1) -> (1, 0, 0) -> (0, 1, 0).
        {{0, kHalfPi, kHalfPi}, {0, 0, 1}, {0, 1, 0}},
        // x before y: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0).
        {{kHalfPi, kHalfPi, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // Together the rows fix the product as Rz · Ry · Rx, since the rightmost factor acts on
        // the point first. Single-axis rows alone could not tell the order.
        const Matrix4 r = Matrix4::fromEulerAngles(c.angles);
        expectNear(c.expected, Matrix4::transformPoint(r, c.point));
        EXPECT_EQ(0.0f, r.m[12]);
        EXPECT_EQ(1.0f, r.m[15]);
        EXPECT_EQ(0.0f, r.m[3]);
    }
}

TEST(Matrix4, ComposeIsTranslateRotateScale) {
    // With zero angles the sine and cosine are exactly 0 and 1, so the result can be compared
    // without a tolerance.
    const Matrix4 pure = Matrix4::compose({4, -5, 6}, {0, 0, 0}, {1, 1, 1});
    Matrix4 translation;
    translation.m[12] = 4;
    translation.m[13] = -5;
    translation.m[14] = 6;
    expectSameMatrix(translation, pure);

    // The first and last rows depend on scaling before rotating. In the last, (0, 1, 0) is scaled
    // to (0, 3, 0) and turned to (0, 0, 3); rotating first would give (0, 0, 1), which the y scale
    // never touches.
    const struct {
        Vec3 t, angles, scale, point, expected;
    } cases[] = {
        // scale (2, 0, 0), rotate to (0, 2, 0), translate.
        {{1, 2, 3}, {0, 0, kHalfPi}, {2, 1, 1}, {1, 0, 0}, {1, 4, 3}},
        {{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        {{0, 0, 0}, {kHalfPi, 0, 0}, {1, 3, 1}, {0, 1, 0}, {0, 0, 3}},
    };
    for (const auto& c : cases) {
        expectNear(c.expected,
                   Matrix4::transformPoint(Matrix4::compose(c.t, c.angles, c.scale), c.point));
    }
}

TEST(Matrix4, InvertRigidUndoesARotationAndTranslation) {
    const struct {
        Vec3 t, angles;
    } cases[] = {{{1, 2, 3}, {0, 0, 0}},
                 {{0, 0, 0}, {0.3f, -1.2f, 2.0f}},
                 {{-4, 0.5f, 9}, {1.0f, 0.2f, -0.7f}}};
    for (const auto& c : cases) {
        // The scale must be 1 for a rigid inverse, which is the transposed rotation with
        // translation -Rᵀt. Under a scale of 2 the transpose times the original would give 4 on
        // the diagonal instead of 1.
        const Matrix4 m = Matrix4::compose(c.t, c.angles, {1, 1, 1});
        Matrix4 inverse = m;
        inverse.invertRigid();
        expectNearMatrix(IDENTITY_MATRIX, inverse * m);
        expectNearMatrix(IDENTITY_MATRIX, m * inverse);
    }
    // The bottom row is left as it was.
    Matrix4 m = Matrix4::compose({1, 2, 3}, {0.5f, 0, 0}, {1, 1, 1});
    // Distinct values that no rigid transform has in its bottom row reveal a transpose of the full
    // 4x4, which would move them into the last column.
    m.m[3] = 7;
    m.m[7] = 8;
    m.m[11] = 9;
    m.m[15] = 2;
    m.invertRigid();
    EXPECT_EQ(7.0f, m.m[3]);
    EXPECT_EQ(8.0f, m.m[7]);
    EXPECT_EQ(9.0f, m.m[11]);
    EXPECT_EQ(2.0f, m.m[15]);
}

}  // namespace
}  // namespace qf
