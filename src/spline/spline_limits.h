#pragma once

// Caps on the counts spline parameters may ask for. The content uses orders up to 4, tens of
// control points, cache segments and smoothing samples in the hundreds at most; the caps keep
// a hostile stream from allocating absurd memory or making one evaluation take minutes.

#include <cstdint>

namespace qf {

inline constexpr int32_t kMaxSplineOrder = 16;               // B-spline order (degree + 1)
inline constexpr int32_t kMaxSplinePoints = 1 << 16;         // SplineNoise control points
inline constexpr int32_t kMaxSplineCacheSegments = 1 << 20;  // SplineCache pieces (16 MB)
inline constexpr int32_t kMaxSplineSmoothSamples = 1024;     // SplineSmooth samples per point

// n clamped to 0..hi; negative counts read as 0.
inline int32_t clampCount(int32_t n, int32_t hi) {
    return n < 0 ? 0 : (n > hi ? hi : n);
}

}  // namespace qf
