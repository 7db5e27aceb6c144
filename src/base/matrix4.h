#pragma once

#include "base/vector.h"

namespace qf {

// A 4x4 matrix stored column-major, as OpenGL takes it: element (row r, column c) is
// m[4c + r], the translation is m[12..14] and m[3], m[7], m[11] form the bottom row.
// Products act on column vectors: (a·b)·p applies b first, then a.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity

    void setIdentity();
    // Writes v into m[0], m[5], m[10] only; start from identity for a scale matrix.
    void setDiagonal(const Vec3& v);
    // out = a·b. out is cleared first, so it must not be a or b.
    static void multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);

    // The affine part applied to p (rotation, scale and translation); no division by w.
    static Vec3 transformPoint(const Matrix4& m, const Vec3& p);
    static Vec4 transformVec4(const Matrix4& m, const Vec4& v);

    // Inverts in place a matrix whose upper-left 3x3 block is a rotation: transposes that
    // block and sets the translation to -(R^T·t). The bottom row is kept as it is.
    void invertRigid();
    void transpose();

    // Rz(angles.z)·Ry(angles.y)·Rx(angles.x), radians: a point turns about x first, then y, z.
    static Matrix4 fromEulerAngles(const Vec3& angles);
    // T(translation)·R(angles)·S(scale).
    static Matrix4 compose(const Vec3& translation, const Vec3& angles, const Vec3& scale);
    // T(t).
    static Matrix4 translation(const Vec3& t);
    // T(translation)·T(pivot)·R(angles)·T(-pivot)·T(pivot)·S(scale)·T(-pivot), multiplied left
    // to right: rotation and scale about the pivot. Meshes and scenes transform alike.
    static Matrix4 composeAboutPivot(const Vec3& translation, const Vec3& angles, const Vec3& scale,
                                     const Vec3& pivot);
};

// a·b by value, for chains of products.
inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    Matrix4::multiply(out, a, b);
    return out;
}

}  // namespace qf
