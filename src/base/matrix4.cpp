/*
 * Builds, combines and inverts 4x4 transforms stored column by column: row r of column c is m[4 *
 * c + r], with the translation in m[12..14]. Vectors are columns, so in a product the rightmost
 * factor acts first. The builders write only the entries that differ from the identity and so rely
 * on a default Matrix4 being one.
 */
#include "base/matrix4.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace qf {

void Matrix4::setIdentity() {
    for (float& e : m) e = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Leaves every other entry as it was, so the result is a pure scale only when starting from the
// identity.
void Matrix4::setDiagonal(const Vec3& v) {
    m[0] = v.x;
    m[5] = v.y;
    m[10] = v.z;
}

void Matrix4::multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    // out is cleared before a and b are read, so sharing storage with either would wipe that
    // operand.
    assert(&out != &a && &out != &b);
    for (float& e : out.m) e = 0.0f;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) out.m[4 * c + r] += a.m[4 * k + r] * b.m[4 * c + k];
        }
    }
}

// Takes w as 1, so the translation applies; the bottom row is ignored and nothing is divided by w.
Vec3 Matrix4::transformPoint(const Matrix4& m, const Vec3& p) {
    const float* e = m.m;
    return {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],
            e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
            e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]};
}

Vec4 Matrix4::transformVec4(const Matrix4& m, const Vec4& v) {
    const float* e = m.m;
    return {e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12] * v.w,
            e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13] * v.w,
            e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] * v.w,
            e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15] * v.w};
}

// Valid only for rotation plus translation, where the transpose undoes the rotation. The swaps
// must come first, because the new translation is the old one turned by the transposed part and
// negated: with no rotation, (1, 2, 3) becomes (-1, -2, -3).
void Matrix4::invertRigid() {
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    const float tx = m[12], ty = m[13], tz = m[14];
    m[12] = -(m[0] * tx + m[4] * ty + m[8] * tz);
    m[13] = -(m[1] * tx + m[5] * ty + m[9] * tz);
    m[14] = -(m[2] * tx + m[6] * ty + m[10] * tz);
}

void Matrix4::transpose() {
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[3], m[12]);
    std::swap(m[6], m[9]);
    std::swap(m[7], m[13]);
    std::swap(m[11], m[14]);
}

// Angles are in radians, and the x turn acts first, then y, then z. With z alone at a quarter
// turn, the x axis maps onto the y axis.
Matrix4 Matrix4::fromEulerAngles(const Vec3& angles) {
    Matrix4 rx, ry, rz;
    const float sx = std::sin(angles.x), cx = std::cos(angles.x);
    rx.m[5] = cx;
    rx.m[6] = sx;
    rx.m[9] = -sx;
    rx.m[10] = cx;
    const float sy = std::sin(angles.y), cy = std::cos(angles.y);
    ry.m[0] = cy;
    ry.m[2] = -sy;
    ry.m[8] = sy;
    ry.m[10] = cy;
    const float sz = std::sin(angles.z), cz = std::cos(angles.z);
    rz.m[0] = cz;
    rz.m[1] = sz;
    rz.m[4] = -sz;
    rz.m[5] = cz;
    // Full products rather than a closed form, so the rounding is that of Rz·Ry, then ·Rx.
    Matrix4 zy, out;
    multiply(zy, rz, ry);
    multiply(out, zy, rx);
    return out;
}

Matrix4 Matrix4::translation(const Vec3& t) {
    Matrix4 m;
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    return m;
}

// Scales about the pivot, then rotates about it, then translates. With pivot (1, 0, 0), scale 2
// and no rotation or translation, x = 2 goes to 1, 2 and back to 3, while the pivot itself stays
// put.
Matrix4 Matrix4::composeAboutPivot(const Vec3& translation, const Vec3& angles, const Vec3& scale,
                                   const Vec3& pivot) {
    const Matrix4 toPivot = Matrix4::translation(pivot);
    Matrix4 fromPivot = toPivot;
    fromPivot.invertRigid();
    Matrix4 scaling;
    scaling.setDiagonal(scale);
    return Matrix4::translation(translation) * toPivot * fromEulerAngles(angles) * fromPivot *
           toPivot * scaling * fromPivot;
}

// Scales first, then rotates, then translates, all about the origin.
Matrix4 Matrix4::compose(const Vec3& translation, const Vec3& angles, const Vec3& scale) {
    Matrix4 t;
    t.m[12] = translation.x;
    t.m[13] = translation.y;
    t.m[14] = translation.z;
    Matrix4 s;
    s.setDiagonal(scale);
    Matrix4 tr, out;
    multiply(tr, t, fromEulerAngles(angles));
    multiply(out, tr, s);
    return out;
}

}  // namespace qf
