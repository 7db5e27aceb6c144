#include "base/quaternion.h"

#include <cmath>

#include "base/constants.h"
#include "base/scalar_math.h"

namespace qf {

namespace {

float dot(const Quaternion& a, const Quaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

Quaternion negated(const Quaternion& q) {
    return {-q.w, -q.x, -q.y, -q.z};
}

bool approxEquals(const Quaternion& a, const Quaternion& b) {
    return EPSILON > std::fabs(a.w - b.w) && EPSILON > std::fabs(a.x - b.x) &&
           EPSILON > std::fabs(a.y - b.y) && EPSILON > std::fabs(a.z - b.z);
}

// |b - a| as a 4-d vector.
float distance(const Quaternion& a, const Quaternion& b) {
    const Quaternion d = {b.w - a.w, b.x - a.x, b.y - a.y, b.z - a.z};
    return std::sqrt(dot(d, d));
}

// sin(u) / u, taken as 1 where u is too small to change 1 + u².
float sinc(float u) {
    if (u * u + 1.0f == 1.0f) return 1.0f;
    return std::sin(u) / u;
}

}  // namespace

Matrix4 Quaternion::toMatrix() const {
    const float k = 2.0f / (w * w + x * x + y * y + z * z);
    Matrix4 r;
    r.m[0] = 1.0f - k * (y * y + z * z);
    r.m[1] = k * (x * y + w * z);
    r.m[2] = k * (x * z - w * y);
    r.m[4] = k * (x * y - w * z);
    r.m[5] = 1.0f - k * (x * x + z * z);
    r.m[6] = k * (y * z + w * x);
    r.m[8] = k * (x * z + w * y);
    r.m[9] = k * (y * z - w * x);
    r.m[10] = 1.0f - k * (x * x + y * y);
    return r;  // the remaining elements keep the identity's 0 and m[15] = 1
}

Quaternion Quaternion::fromMatrix(const Matrix4& m) {
    // R(row, column) of the rotation block.
    const auto R = [&m](int r, int c) { return m.m[4 * c + r]; };
    const float trace = R(0, 0) + R(1, 1) + R(2, 2);
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        q.w = s / 2.0f;
        q.x = (R(2, 1) - R(1, 2)) * f;
        q.y = (R(0, 2) - R(2, 0)) * f;
        q.z = (R(1, 0) - R(0, 1)) * f;
        return q;
    }
    // The largest diagonal element keeps s away from zero.
    int largest;
    if (R(0, 0) < R(1, 1)) {
        largest = R(2, 2) > R(1, 1) ? 2 : 1;
    } else {
        largest = R(2, 2) > R(0, 0) ? 2 : 0;
    }
    if (largest == 0) {
        const float s = std::sqrt(R(0, 0) - (R(1, 1) + R(2, 2)) + 1.0f);
        const float f = 0.5f / s;
        q.x = s / 2.0f;
        q.w = (R(2, 1) - R(1, 2)) * f;
        q.y = (R(0, 1) + R(1, 0)) * f;
        q.z = (R(0, 2) + R(2, 0)) * f;
    } else if (largest == 1) {
        const float s = std::sqrt(R(1, 1) - (R(2, 2) + R(0, 0)) + 1.0f);
        const float f = 0.5f / s;
        q.y = s / 2.0f;
        q.w = (R(0, 2) - R(2, 0)) * f;
        q.x = (R(0, 1) + R(1, 0)) * f;
        q.z = (R(1, 2) + R(2, 1)) * f;
    } else {
        const float s = std::sqrt(R(2, 2) - (R(0, 0) + R(1, 1)) + 1.0f);
        const float f = 0.5f / s;
        q.z = s / 2.0f;
        q.w = (R(1, 0) - R(0, 1)) * f;
        q.x = (R(0, 2) + R(2, 0)) * f;
        q.y = (R(1, 2) + R(2, 1)) * f;
    }
    return q;
}

float Quaternion::angleBetween(const Quaternion& a, const Quaternion& b) {
    if (approxEquals(a, b)) return 0.0f;
    const Quaternion minusB = negated(b);
    if (approxEquals(a, minusB)) return PI;
    // Twice the arcsine of half the chord; measured against -b when b lies in the far
    // hemisphere, where the chord to b itself would lose precision near 2.
    if (dot(a, b) < 0.0f) return PI - 2.0f * std::asin(distance(a, minusB) / 2.0f);
    return 2.0f * std::asin(distance(a, b) / 2.0f);
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    // Take the short way round. The threshold is EPSILON, not 0: near-orthogonal pairs are
    // flipped too.
    const Quaternion c = dot(a, b) < EPSILON ? negated(b) : b;
    const float theta = angleBetween(a, c);
    const float sincTheta = sinc(theta);
    const float wa = sinc((1.0f - t) * theta) * (1.0f - t) / sincTheta;
    const float wc = sinc(t * theta) * t / sincTheta;
    Quaternion r = {wa * a.w + wc * c.w, wa * a.x + wc * c.x, wa * a.y + wc * c.y,
                    wa * a.z + wc * c.z};
    const float inverse = 1.0f / std::sqrt(dot(r, r));
    r.w *= inverse;
    r.x *= inverse;
    r.y *= inverse;
    r.z *= inverse;
    return r;
}

Matrix4 interpolateMatrices(const Matrix4& a, const Matrix4& b, float t) {
    const Quaternion rotation =
        Quaternion::slerp(Quaternion::fromMatrix(a), Quaternion::fromMatrix(b), t);
    Matrix4 out = rotation.toMatrix();
    const Vec3 ta = {a.m[12], a.m[13], a.m[14]};
    const Vec3 tb = {b.m[12], b.m[13], b.m[14]};
    const Vec3 translation = Vec3::lerp(ta, tb, t);
    out.m[12] = translation.x;
    out.m[13] = translation.y;
    out.m[14] = translation.z;
    out.m[15] = 1.0f;
    return out;
}

}  // namespace qf
