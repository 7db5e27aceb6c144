// Quaternion conversions, angle, slerp and matrix interpolation.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/constants.h"
#include "base/quaternion.h"
#include "base/scalar_math.h"

namespace qf {
namespace {

constexpr float kPi = 3.14159265f;

// The unit quaternion of a rotation by angle (radians) about a unit axis.
Quaternion axisAngle(const Vec3& axis, float angle) {
    const float s = std::sin(angle / 2);
    return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

void expectNearMatrix(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
    }
}

void expectNear(const Quaternion& expected, const Quaternion& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.w, actual.w, tolerance);
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// q and -q are the same rotation.
void expectSameRotation(const Quaternion& expected, const Quaternion& actual) {
    const float d = expected.w * actual.w + expected.x * actual.x + expected.y * actual.y +
                    expected.z * actual.z;
    expectNear(expected, d < 0 ? Quaternion{-actual.w, -actual.x, -actual.y, -actual.z} : actual);
}

void expectSameBits(const Quaternion& expected, const Quaternion& actual) {
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.w), std::bit_cast<uint32_t>(actual.w));
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.x), std::bit_cast<uint32_t>(actual.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.y), std::bit_cast<uint32_t>(actual.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(expected.z), std::bit_cast<uint32_t>(actual.z));
}

float norm(const Quaternion& q) {
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

// Rotations about each axis, small to just below half a turn and one at half a turn, so that
// every branch of the matrix-to-quaternion conversion is taken.
struct AxisRotation {
    Vec3 axis;   // unit
    Vec3 euler;  // the same rotation as Euler angles
};
const AxisRotation kAxes[] = {
    {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}}};
const float kAngles[] = {0.0f, 0.4f, -1.1f, 2.5f, 3.0f, kPi};

TEST(Quaternion, ToMatrixMatchesEulerRotationsAboutOneAxis) {
    for (const AxisRotation& a : kAxes) {
        for (float angle : kAngles) {
            SCOPED_TRACE(angle);
            const Quaternion q = axisAngle(a.axis, angle);
            expectNearMatrix(Matrix4::fromEulerAngles(Vec3::scale(a.euler, angle)), q.toMatrix());
            // Length is scaled out.
            const Quaternion doubled = {2 * q.w, 2 * q.x, 2 * q.y, 2 * q.z};
            expectNearMatrix(q.toMatrix(), doubled.toMatrix());
        }
    }
    expectNearMatrix(IDENTITY_MATRIX, Quaternion{}.toMatrix(), 0.0f);
}

TEST(Quaternion, FromMatrixRecoversTheRotation) {
    for (const AxisRotation& a : kAxes) {
        for (float angle : kAngles) {
            SCOPED_TRACE(angle);
            const Quaternion q = axisAngle(a.axis, angle);
            expectSameRotation(
                q, Quaternion::fromMatrix(Matrix4::fromEulerAngles(Vec3::scale(a.euler, angle))));
        }
    }
    // General rotations, and a translation that must not leak in.
    const Vec3 eulers[] = {{0.3f, -1.2f, 2.0f}, {2.9f, 0.1f, -2.8f}, {-3.0f, 1.5f, 0.2f}};
    for (const Vec3& e : eulers) {
        const Matrix4 m = Matrix4::compose({5, -6, 7}, e, {1, 1, 1});
        const Quaternion q = Quaternion::fromMatrix(m);
        EXPECT_NEAR(1.0f, norm(q), 1e-5f);
        Matrix4 rotationOnly = m;
        rotationOnly.m[12] = rotationOnly.m[13] = rotationOnly.m[14] = 0;
        expectNearMatrix(rotationOnly, q.toMatrix());
    }
}

TEST(Quaternion, AngleBetweenIsTheFourDimensionalAngle) {
    // Rotations about one axis by alpha and beta are |alpha - beta| / 2 apart as 4-d vectors,
    // including past a quarter turn where their dot product is negative.
    const struct {
        float alpha, beta;
    } cases[] = {{0.0f, 0.5f}, {0.5f, 0.0f},  {-1.0f, 1.0f},
                 {0.0f, 3.5f}, {-2.0f, 3.0f}, {0.0f, 6.0f}};
    for (const Vec3 axis : {Vec3{0, 0, 1}, Vec3{0.6f, 0, 0.8f}}) {
        for (const auto& c : cases) {
            const float angle =
                Quaternion::angleBetween(axisAngle(axis, c.alpha), axisAngle(axis, c.beta));
            EXPECT_NEAR(std::fabs(c.alpha - c.beta) / 2, angle, 2e-4f) << c.alpha << " " << c.beta;
        }
    }
}

TEST(Quaternion, AngleBetweenNearAndOppositeQuaternions) {
    const Quaternion q = axisAngle({0, 1, 0}, 0.8f);
    const Quaternion minusQ = {-q.w, -q.x, -q.y, -q.z};
    EXPECT_EQ(0.0f, Quaternion::angleBetween(q, q));
    EXPECT_EQ(0.0f, Quaternion::angleBetween(q, {q.w + 0.0009f, q.x - 0.0009f, q.y, q.z}));
    EXPECT_EQ(PI, Quaternion::angleBetween(q, minusQ));
    EXPECT_EQ(PI, Quaternion::angleBetween(q, {minusQ.w + 0.0009f, minusQ.x, minusQ.y, minusQ.z}));
    EXPECT_GT(Quaternion::angleBetween(q, {q.w + 0.002f, q.x, q.y, q.z}), 0.0f);
}

TEST(Quaternion, SlerpReturnsTheEndsExactly) {
    const Quaternion a = {0.9f, 0.1f, 0.3f, 0.2f};  // deliberately not unit length
    const Quaternion b = {-0.5f, 0.5f, -0.5f, 0.5f};
    for (float t : {0.0f, -0.5f, -100.0f}) expectSameBits(a, Quaternion::slerp(a, b, t));
    // b itself, not -b, even though b lies in a's far hemisphere.
    for (float t : {1.0f, 1.5f, 100.0f}) expectSameBits(b, Quaternion::slerp(a, b, t));
}

TEST(Quaternion, SlerpFollowsTheShortArcAtConstantSpeed) {
    const Vec3 axis = {0.48f, 0.6f, 0.64f};
    const struct {
        float from, to;  // rotation angles; the arc is taken from -to when shorter
        bool negateTo;
    } cases[] = {{0.0f, 1.0f, false},
                 {0.0f, 1.0f, true},
                 {-0.5f, 2.5f, false},
                 {1.0f, -2.0f, true},
                 {0.3f, 0.3f, false}};
    for (const auto& c : cases) {
        const Quaternion a = axisAngle(axis, c.from);
        Quaternion b = axisAngle(axis, c.to);
        if (c.negateTo) b = {-b.w, -b.x, -b.y, -b.z};
        for (float t : {0.1f, 0.5f, 0.75f}) {
            SCOPED_TRACE(t);
            const Quaternion s = Quaternion::slerp(a, b, t);
            EXPECT_NEAR(1.0f, norm(s), 1e-6f);
            expectSameRotation(axisAngle(axis, c.from + (c.to - c.from) * t), s);
        }
    }
}

TEST(Quaternion, SlerpFlipsPairsThatAreBarelyInTheSameHemisphere) {
    // dot = 0 is below the flip threshold, so the arc runs to -b: halfway from identity to a
    // half turn about x is a quarter turn about -x.
    const Quaternion s = Quaternion::slerp({1, 0, 0, 0}, {0, 1, 0, 0}, 0.5f);
    expectNear({std::sqrt(0.5f), -std::sqrt(0.5f), 0, 0}, s);
}

TEST(Quaternion, InterpolateMatrices) {
    const Matrix4 a = Matrix4::compose({1, 2, 3}, {0, 0, 0.2f}, {1, 1, 1});
    const Matrix4 b = Matrix4::compose({-3, 6, 3}, {0, 0, 1.2f}, {1, 1, 1});
    const struct {
        float t;
        Vec3 translation;
        float angle;
    } cases[] = {{-1.0f, {1, 2, 3}, 0.2f}, {0.0f, {1, 2, 3}, 0.2f},  {0.25f, {0, 3, 3}, 0.45f},
                 {0.5f, {-1, 4, 3}, 0.7f}, {1.0f, {-3, 6, 3}, 1.2f}, {2.0f, {-3, 6, 3}, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const Matrix4 m = interpolateMatrices(a, b, c.t);
        expectNearMatrix(Matrix4::compose(c.translation, {0, 0, c.angle}, {1, 1, 1}), m);
        EXPECT_EQ(1.0f, m.m[15]);
    }
    // At the ends the translation is copied, not computed.
    const Matrix4 odd = Matrix4::compose({1e8f, 0, 0}, {0, 0, 0}, {1, 1, 1});
    const Matrix4 near = Matrix4::compose({1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(1.0f, interpolateMatrices(odd, near, 1.0f).m[12]);
    EXPECT_EQ(1e8f, interpolateMatrices(odd, near, 0.0f).m[12]);
}

}  // namespace
}  // namespace qf
