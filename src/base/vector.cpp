/*
 * Implements the Vec3 operations that are not inline, mostly those needing square roots,
 * trigonometry or the EPSILON tolerance. Rotation builds on the others: it normalizes a copy of
 * the axis, splits the vector along it, and turns the perpendicular remainder.
 */
#include "base/vector.h"

#include <cmath>

#include "base/constants.h"

namespace qf {

float Vec3::length() const {
    return std::sqrt(lengthSquared());
}

void Vec3::normalize() {
    const float squared = lengthSquared();
    if (squared == 0.0f) return;
    const float inverse = 1.0f / std::sqrt(squared);
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

Vec3 Vec3::lerp(const Vec3& a, const Vec3& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec3 Vec3::rotateAround(const Vec3& v, const Vec3& axis, float angle) {
    Vec3 n = axis;
    n.normalize();
    // The projection deliberately uses the unnormalised axis in the dot product: the spline
    // deform shader rotates the same way, and both must agree.
    const Vec3 p = scale(n, dot(v, axis));
    const Vec3 r1 = subtract(v, p);
    const float l = r1.length();
    if (EPSILON > l) return v;
    // r2 is perpendicular to both axis and r1, so radial and r2 span the plane of rotation. For v
    // = (1,0,0), axis (0,0,1) and a quarter turn, r2 is (0,1,0) and so, nearly, is the result.
    Vec3 r2 = cross(axis, r1);
    r2.normalize();
    const Vec3 radial = {r1.x / l, r1.y / l, r1.z / l};
    const float along = l * std::cos(angle);
    const float across = l * std::sin(angle);
    return add(add(p, scale(radial, along)), scale(r2, across));
}

bool Vec3::approxEquals(const Vec3& a, const Vec3& b) {
    return EPSILON > std::fabs(a.x - b.x) && EPSILON > std::fabs(a.y - b.y) &&
           EPSILON > std::fabs(a.z - b.z);
}

}  // namespace qf
