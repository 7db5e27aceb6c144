#pragma once

#include "base/matrix4.h"

namespace qf {

// A rotation quaternion, w first; need not be unit length where a matrix is made from it.
struct Quaternion {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;  // identity

    // The rotation matrix (translation 0, m[15] = 1); non-unit quaternions are scaled out.
    Matrix4 toMatrix() const;
    // The rotation of m's upper-left 3x3 block, which must be a rotation.
    static Quaternion fromMatrix(const Matrix4& m);
    // Angle in radians, 0..PI, between a and b seen as 4-d unit vectors: half the angle of
    // the rotation from one to the other.
    static float angleBetween(const Quaternion& a, const Quaternion& b);
    // Unit-length spherical interpolation; a for t <= 0 and b for t >= 1, exactly.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
};

// Interpolates two rigid transforms: rotation by slerp, translation linearly (a's for
// t <= 0, b's for t >= 1). Any scale in a or b is not carried over.
Matrix4 interpolateMatrices(const Matrix4& a, const Matrix4& b, float t);

}  // namespace qf
