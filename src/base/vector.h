#pragma once

#include <cstdint>

namespace qf {

struct Vec2 {
    float x = 0.0f, y = 0.0f;

    static Vec2 add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
    static Vec2 subtract(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }
};

// Bitmap and render-target sizes: x = width, y = height.
struct Vec2i {
    int32_t x = 0, y = 0;

    bool operator==(const Vec2i& other) const = default;
};

// Points, directions, Euler angles (radians) and scale factors.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    void set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }

    static Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vec3 subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vec3 scale(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    Vec3& operator+=(const Vec3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const;
    // Scales to unit length in place. A zero-length vector is left unchanged (no NaNs).
    void normalize();

    // a for t <= 0 and b for t >= 1, exactly; linear in between.
    static Vec3 lerp(const Vec3& a, const Vec3& b, float t);
    // Rotates v by angle (radians) about a unit axis, counter-clockwise seen from the axis
    // tip; a v whose part perpendicular to the axis is shorter than EPSILON comes back
    // unchanged. A longer axis scales the part of v along it by the axis length.
    static Vec3 rotateAround(const Vec3& v, const Vec3& axis, float angle);
    // Every component differs by less than EPSILON.
    static bool approxEquals(const Vec3& a, const Vec3& b);
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return Vec3::add(a, b);
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return Vec3::subtract(a, b);
}
inline Vec3 operator-(const Vec3& v) {
    return {-v.x, -v.y, -v.z};
}
inline Vec3 operator*(const Vec3& v, float s) {
    return Vec3::scale(v, s);
}

struct Vec3i {
    int32_t x = 0, y = 0, z = 0;
};

// Also used for float colours (x, y, z, w = r, g, b, a).
struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec2i) == 8);
static_assert(sizeof(Vec3) == 12 && sizeof(Vec3i) == 12 && sizeof(Vec4) == 16);

}  // namespace qf
