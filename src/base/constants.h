/*
 * Shared compile-time values for comparisons, transforms and colours; the two blacks differ only
 * in alpha, 255 against 0.
 */
#pragma once

#include "base/color.h"
#include "base/matrix4.h"
#include "base/vector.h"

namespace qf {

// Tolerance of every approximate comparison.
inline constexpr float EPSILON = 0.001f;

inline constexpr Matrix4 IDENTITY_MATRIX = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr Vec3 ZERO_VECTOR = {0.0f, 0.0f, 0.0f};
inline constexpr Color OPAQUE_BLACK = {0, 0, 0, 255};
inline constexpr Color TRANSPARENT_BLACK = {0, 0, 0, 0};

}  // namespace qf
