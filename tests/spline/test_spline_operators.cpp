// Spline operators: lines, B-spline noise against the plain Cox-de Boor recursion, the sum,
// the lazily filled cache, the moving average and the transform, with their wrong inputs and
// hostile parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesh/plane.h"
#include "spline/spline_add.h"
#include "spline/spline_cache.h"
#include "spline/spline_limits.h"
#include "spline/spline_line.h"
#include "spline/spline_noise.h"
#include "spline/spline_smooth.h"
#include "spline/spline_transform.h"

namespace qf {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    // The comparison includes the tolerance itself, so a tolerance of 0 asks for equal components.
    // A NaN in either vector fails it, since comparisons with NaN are false.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
        std::abs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Exact on purpose: the operators are expected to return a plain zero vector when they have no
// curve, not a small one.
bool isZero(const Vec3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// A curve (t, t * t, 1) that counts its evaluations.
class CountingSpline : public SplineOperator {
public:
    int32_t getType() const override { return 0; }
    // There is nothing to prepare, but the dirty flag still has to be cleared.
    void process() override { clearDirty(); }
    Vec3 evaluate(float t) override {
        ++calls;
        return {t, t * t, 1};
    }
    int calls = 0;
};

// [SECTION] SplineLine

TEST(SplineLine, IsOriginPlusDirectionTimesT) {
    SplineLine line;
    line.origin().setComponents({1, 2, 3});
    line.direction().setComponents({0, 0, 2});
    EXPECT_TRUE(near(line.evaluate(1), {1, 2, 5}, 0));
    EXPECT_TRUE(near(line.evaluate(-1), {1, 2, 1}, 0));
    line.origin().setComponents({0, 0, 0});  // read at every call
    EXPECT_TRUE(near(line.evaluate(1), {0, 0, 2}, 0));
}

// [SECTION] SplineNoise

// The Cox-de Boor recursion exactly as written, for comparison.
float basis(const std::vector<float>& knots, int i, int k, float t) {
    // The interval is half open, so a t that lies on a knot belongs to the interval on its right
    // and is not counted twice.
    if (k == 0) return knots[size_t(i)] <= t && t < knots[size_t(i + 1)] ? 1.0f : 0.0f;
    // Needs distinct knots, or the divisors become 0. For knots 0, 1, 2 with i = 0, k = 1 and t =
    // 0.25, a is 0.25 and the weight comes to 0.25 * 1 + 1.75 * 0 = 0.25.
    const float a = (t - knots[size_t(i)]) / (knots[size_t(i + k)] - knots[size_t(i)]);
    const float b =
        (knots[size_t(i + k + 1)] - t) / (knots[size_t(i + k + 1)] - knots[size_t(i + 1)]);
    return a * basis(knots, i, k - 1, t) + b * basis(knots, i + 1, k - 1, t);
}

// Reads the control points and knots that the noise built for itself, so noise.evaluate must have
// run since the last parameter change. The degree passed on is one less than the order.
Vec3 referenceNoise(SplineNoise& noise, int order, float t) {
    Vec3 sum;
    const auto& points = noise.controlPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        sum += points[i] * basis(noise.knots(), int(i), order - 1, t);
    }
    return sum;
}

class SplineNoiseTest : public ::testing::Test {
protected:
    // The amplitude differs per axis so that mixed-up components show, and the fixed seed makes
    // the points repeatable.
    void SetUp() override {
        noise.direction().setComponents({1, 0, 0});
        noise.spacing().setValue(1);
        noise.amplitude().setComponents({1, 2, 0.5f});
        noise.seed().setValue(11);
    }
    // Sets parameters and builds nothing; the points and knots follow at the next evaluate.
    void configure(int32_t order, int32_t points, float offset) {
        noise.order().setValue(order);
        noise.pointCount().setValue(points);
        noise.knotOffset().setValue(offset);
    }
    SplineNoise noise;
};

// The comparison is exact, with no tolerance, so an evaluation that adds or multiplies in a
// different order may round differently and fail here. The cases include curves with fewer points
// than their order, such as order 5 with 2 points.
TEST_F(SplineNoiseTest, MatchesTheRecursionBitForBit) {
    struct Case {
        int32_t order, points;
        float offset;
    } cases[] = {{1, 5, 0}, {2, 5, 0},     {3, 6, -2.5f}, {4, 8, 1},
                 {4, 3, 0}, {5, 2, 0.25f}, {6, 9, -7},    {3, 1, 0}};
    for (const Case& c : cases) {
        configure(c.order, c.points, c.offset);
        noise.evaluate(0);  // builds the control points and knots
        ASSERT_EQ(size_t(c.points), noise.controlPoints().size());
        ASSERT_EQ(size_t(c.points + 2 * c.order), noise.knots().size());
        const float end = c.offset + float(c.points + 2 * c.order);
        // Runs from before the first knot to beyond the last. The step and the offsets are exact
        // in binary, so t also hits the knots themselves, where a wrong choice of interval would
        // show.
        for (float t = c.offset - 1.5f; t < end + 1; t += 0.125f) {
            const Vec3 expected = referenceNoise(noise, c.order, t);
            const Vec3 actual = noise.evaluate(t);
            ASSERT_EQ(expected.x, actual.x) << c.order << " " << c.points << " t " << t;
            ASSERT_EQ(expected.y, actual.y) << c.order << " " << c.points << " t " << t;
            ASSERT_EQ(expected.z, actual.z) << c.order << " " << c.points << " t " << t;
        }
    }
}

// With order 1 a point has weight 1 over one unit of t and 0 elsewhere. Four points from offset 2
// cover 2 up to but not including 6, so 1.99 and 6.0 are both outside.
TEST_F(SplineNoiseTest, OrderOneIsAStepThroughTheControlPoints) {
    configure(1, 4, 2);
    noise.evaluate(0);
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = noise.controlPoints()[size_t(i)];
        EXPECT_TRUE(near(noise.evaluate(2.0f + float(i)), p, 0)) << i;
        EXPECT_TRUE(near(noise.evaluate(2.99f + float(i)), p, 0)) << i;
    }
    EXPECT_TRUE(isZero(noise.evaluate(1.99f)));
    EXPECT_TRUE(isZero(noise.evaluate(6.0f)));
}

// Without noise the points lie at x = 0, 1, 2 and so on, and order 2 blends two neighbours
// linearly. At t = 2 the first two points weigh 0.5 each, which gives x = 0.5 = t - 1.5. Outside
// the tested range a neighbour is missing and the curve falls back towards zero.
TEST_F(SplineNoiseTest, WithoutAmplitudeOrderTwoIsAStraightLine) {
    noise.amplitude().setComponents({0, 0, 0});
    configure(2, 6, 0.5f);
    // Inside knotOffset + 1 .. knotOffset + 6 the curve is x = t - knotOffset - 1.
    for (float t = 1.5f; t < 6.5f; t += 0.25f) {
        EXPECT_TRUE(near(noise.evaluate(t), {t - 1.5f, 0, 0})) << t;
    }
}

TEST_F(SplineNoiseTest, ControlPointsShareTheirSeeds) {
    configure(3, 5, 0);
    // No spacing and an amplitude of 1 leave the bare random values in the points. The z of one
    // point must equal the x of the next, so neighbours overlap by one value, and changing how
    // seeds are dealt out would change existing curves.
    noise.spacing().setValue(0);
    noise.amplitude().setComponents({1, 1, 1});
    noise.evaluate(0);
    const auto& p = noise.controlPoints();
    // Written as j + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t j = 0; j + 1 < p.size(); ++j) EXPECT_EQ(p[j].z, p[j + 1].x) << j;
    for (const Vec3& q : p) EXPECT_LE(std::abs(q.x), 1.0f);
}

TEST_F(SplineNoiseTest, IsZeroOutsideItsKnotsAndForHostileParameters) {
    configure(4, 8, 0);
    // Eight points of order 4 have knots 0 to 15, but the last point's weight ends at 7 + 4 = 11.
    // So 11 is the first t past the curve, although more knots follow.
    for (float t : {-0.001f, 11.0f, 15.0f, kInf, -kInf, kNaN}) {
        EXPECT_TRUE(isZero(noise.evaluate(t))) << t;
    }
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t order, points;
        bool curve;
    } cases[] = {{0, 8, false},  {-3, 8, false}, {4, 0, false}, {4, -5, false},
                 {big, 8, true}, {20, 3, true},  {4, big, true}};
    // Orders and counts of 0 or less give no curve, while oversized ones are capped and still give
    // one.
    for (const Case& c : cases) {
        configure(c.order, c.points, 0);
        // This t must lie inside the curve even at the highest order M: with 3 points the last
        // weight reaches M + 2. A smaller t might be outside or carry very little weight.
        const Vec3 p = noise.evaluate(kMaxSplineOrder + 0.5f);
        // One sum covers three components, since a NaN or an infinity in any of them carries
        // through.
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z)) << c.order << " " << c.points;
        EXPECT_EQ(c.curve, !isZero(p)) << c.order << " " << c.points;
        EXPECT_LE(noise.controlPoints().size(), size_t(kMaxSplinePoints));
    }
}

// [SECTION] SplineAdd

TEST(SplineAdd, SumsItsInputsAndIgnoresWhatIsNotASpline) {
    SplineLine line;
    line.origin().setComponents({1, 2, 3});
    line.direction().setComponents({1, 0, 0});
    Plane notASpline;
    SplineAdd add;
    EXPECT_TRUE(isZero(add.evaluate(1)));
    add.connect(&line);
    // The same spline connected twice counts twice: (3, 2, 3) at t = 2 becomes (6, 4, 6).
    add.connect(&line);
    EXPECT_TRUE(near(add.evaluate(2), {6, 4, 6}, 0));
    // The plane is accepted as an input and skipped in the sum, so the result stays as it was.
    add.connect(&notASpline);
    EXPECT_TRUE(near(add.evaluate(2), {6, 4, 6}, 0));
}

// [SECTION] SplineCache

class SplineCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache.connect(&source);
        cache.start().setValue(0);
        cache.length().setValue(1);
        cache.segments().setValue(4);
    }
    // Declared before the cache, so it is destroyed after the cache that is connected to it.
    CountingSpline source;
    SplineCache cache;
};

TEST_F(SplineCacheTest, InterpolatesSamplesThatItEvaluatesOnce) {
    // The first pass fills the five samples of four segments, and the later passes must add no
    // calls. The sample positions are exact in binary, which allows a tolerance of 0.
    for (int pass = 0; pass < 3; ++pass) {
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            EXPECT_TRUE(near(cache.evaluate(t), {t, t * t, 1}, 0)) << t;
        }
        // Halfway between samples: the chord, not the curve.
        EXPECT_TRUE(near(cache.evaluate(0.125f), {0.125f, 0.03125f, 1}));
        // Outside the range t is clamped to the nearer end, so these reuse the first and last
        // samples.
        EXPECT_TRUE(near(cache.evaluate(-5), {0, 0, 1}, 0));
        EXPECT_TRUE(near(cache.evaluate(7), {1, 1, 1}, 0));
        EXPECT_EQ(5, source.calls);
    }
    // A new revision of the input or of a parameter discards the samples.
    source.invalidate();
    // Just the samples at 0.25 and 0.5 are needed around 0.3, so the count rises from 5 to 7 and
    // not by a full refill.
    cache.evaluate(0.3f);
    EXPECT_EQ(7, source.calls);
    // The samples now lie at 0, 0.5 and 1. At 0.25 the chord gives y = 0.125, and two more calls
    // make 9.
    cache.segments().setValue(2);
    EXPECT_TRUE(near(cache.evaluate(0.25f), {0.25f, 0.125f, 1}));
    EXPECT_EQ(9, source.calls);
    // The range is now 1 to 2, so t = 0 is clamped to the sample at 1.
    cache.start().setValue(1);
    EXPECT_TRUE(near(cache.evaluate(0), {1, 1, 1}, 0));
}

// A length of 0.0005 already counts as empty, though it is above zero. A NaN t gives zero because
// it has no nearer end to be clamped to, unlike the infinities below.
TEST_F(SplineCacheTest, EmptyRangesAndBadParametersGiveZero) {
    struct Case {
        float length;
        int32_t segments;
        float t;
    } cases[] = {{0.0005f, 4, 0.5f}, {-1, 4, 0.5f}, {kNaN, 4, 0.5f},
                 {1, 0, 0.5f},       {1, -7, 0.5f}, {1, 4, kNaN}};
    for (const Case& c : cases) {
        // Both parameters are set for every case, so a bad value does not leak into the next one.
        cache.length().setValue(c.length);
        cache.segments().setValue(c.segments);
        EXPECT_TRUE(isZero(cache.evaluate(c.t))) << c.length << " " << c.segments << " " << c.t;
    }
    // A huge count is capped: the cache still works and stays bounded.
    cache.length().setValue(1);
    cache.segments().setValue(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(near(cache.evaluate(0.5f), {0.5f, 0.25f, 1}, 1e-4f));
    EXPECT_TRUE(near(cache.evaluate(kInf), {1, 1, 1}, 0));
    EXPECT_TRUE(near(cache.evaluate(-kInf), {0, 0, 1}, 0));
}

// [SECTION] SplineSmooth

TEST(SplineSmooth, AveragesSamplesCentredOnT) {
    CountingSpline source;
    SplineSmooth smooth;
    smooth.connect(&source);
    // A single sample sits on t itself, so the curve comes back unchanged whatever the spacing is.
    smooth.sampleCount().setValue(1);
    smooth.sampleSpacing().setValue(0.5f);
    EXPECT_TRUE(near(smooth.evaluate(3), {3, 9, 1}, 0));
    smooth.sampleCount().setValue(3);
    // Mean of t - 0.5, t, t + 0.5 on (t, t * t, 1).
    EXPECT_TRUE(near(smooth.evaluate(2), {2, (2.25f + 4 + 6.25f) / 3, 1}));
    // A count that drops to 0 hides the curve at once, without dividing by zero.
    smooth.sampleCount().setValue(0);
    EXPECT_TRUE(isZero(smooth.evaluate(2)));
    smooth.sampleCount().setValue(-4);
    EXPECT_TRUE(isZero(smooth.evaluate(2)));
    // A huge count is capped.
    smooth.sampleCount().setValue(std::numeric_limits<int32_t>::max());
    // With no spacing the samples coincide and their mean is the curve's own value. The call
    // counter is reset here so that it shows the capped count alone.
    smooth.sampleSpacing().setValue(0);
    source.calls = 0;
    EXPECT_TRUE(near(smooth.evaluate(2), {2, 4, 1}));
    EXPECT_EQ(kMaxSplineSmoothSamples, source.calls);
}

// [SECTION] SplineTransform

TEST(SplineTransform, RemapsTimeThenTransforms) {
    CountingSpline source;
    SplineTransform transform;
    transform.connect(&source);
    // Time is scaled first and then shifted: 0.5 * 2 + 1 = 2, where the source gives (2, 4, 1).
    // Shifting first would sample at 3 instead.
    transform.translation().setComponents({1, 2, 3, 1});  // w: time offset
    transform.scale().setComponents({1, 1, 1, 2});        // w: time scale
    EXPECT_TRUE(near(transform.evaluate(0.5f), Vec3{2, 4, 1} + Vec3{1, 2, 3}, 0));
    // A quarter turn about z and a scale of 2: (x, y, z) -> (-2y, 2x, 2z).
    transform.translation().setComponents({0, 0, 0, 0});
    // The w of 1 restores plain time, so that the source is sampled at 3 and gives (3, 9, 1). The
    // angle below is in radians, and the tolerance absorbs the cosine of a quarter turn not being
    // exactly 0 in floats.
    transform.scale().setComponents({2, 2, 2, 1});
    transform.rotation().setComponents({0, 0, std::acos(-1.0f) / 2});
    EXPECT_TRUE(near(transform.evaluate(3), {-18, 6, 2}, 1e-4f));
}

TEST(SplineTransform, FollowsAChangedInput) {
    SplineLine line;
    line.direction().setComponents({1, 0, 0});
    SplineTransform transform;
    transform.connect(&line);
    transform.scale().setComponents({1, 1, 1, 1});
    EXPECT_TRUE(near(transform.evaluate(2), {2, 0, 0}, 0));
    // Changes the input after the transform has already been evaluated, and no process call
    // follows: evaluate alone must pick up the new origin.
    line.origin().setComponents({0, 5, 0});
    EXPECT_TRUE(near(transform.evaluate(2), {2, 5, 0}, 0));
}

// [SECTION] inputs

TEST(SplineModifiers, WithoutExactlyOneSplineInputGiveZero) {
    SplineLine line;
    // The line is nowhere zero between 0 and 1, so using one of the two inputs further down would
    // show up as a nonzero result.
    line.origin().setComponents({1, 1, 1});
    Plane notASpline;
    SplineCache cache;
    SplineSmooth smooth;
    SplineTransform transform;
    // Valid parameters throughout, so that a zero result can be put down to the inputs and not to
    // an empty range or count.
    cache.length().setValue(1);
    cache.segments().setValue(2);
    smooth.sampleCount().setValue(1);
    transform.scale().setComponents({1, 1, 1, 1});
    // Going through the base class lets the three operators share the checks, first with no input
    // and then with one that is not a spline.
    for (SplineOperator* op : std::initializer_list<SplineOperator*>{&cache, &smooth, &transform}) {
        EXPECT_TRUE(isZero(op->evaluate(0.5f))) << op->getType();
        op->connect(&notASpline);
        EXPECT_TRUE(isZero(op->evaluate(0.5f))) << op->getType();
    }
    SplineCache two;
    two.length().setValue(1);
    two.segments().setValue(2);
    // Two spline inputs are as wrong as none here, whereas SplineAdd would sum them.
    two.connect(&line);
    two.connect(&line);
    EXPECT_TRUE(isZero(two.evaluate(0.5f)));
}

}  // namespace
}  // namespace qf
