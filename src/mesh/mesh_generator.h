#pragma once

// Helpers shared by the generators (Cube, Plane, Torus): all emit only quads with colour
// (0, 0, 0, 255), uv1 (0, 0) and a placeholder normal that computeFaceNormals replaces.

#include <cstdint>

#include "mesh/mesh.h"

namespace qf {

// Divisions along an axis with n grid points: n - 1, or 0 below 2 points. Counts past the
// vertex cap are pinned to it (no such mesh fits anyway), so products of three stay far from
// overflowing 64 bits.
inline int64_t gridDivisions(int32_t n) {
    if (n < 2) return 0;
    return n - 1 < kMaxMeshVertices ? n - 1 : kMaxMeshVertices;
}

// True when a mesh of this many quads stays within kMaxMeshVertices.
inline bool quadsFit(int64_t quads) {
    return quads <= kMaxMeshVertices / 4;
}

inline MeshVertex generatedVertex(float x, float y, float z, float u, float v) {
    return MeshVertex({x, y, z}, {0, 0, 1}, OPAQUE_BLACK, {u, v}, {0, 0});
}

}  // namespace qf
