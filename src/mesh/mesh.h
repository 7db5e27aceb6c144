#pragma once

// The mesh every mesh operator owns: four primitive counts and one unindexed array of 68-byte
// vertices, grouped points, lines, triangles, quads. The vertex layout is a contract with the
// GL draw (client-side arrays with stride 68), so it is pinned below.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/color.h"
#include "base/constants.h"
#include "base/vector.h"

namespace qf {

struct MeshVertex {
    Vec3 position;
    Vec3 tangent;          // tangent-space U axis; 0 unless MeshCalcTBNSpace filled it
    Vec3 binormal;         // tangent-space V axis; 0 unless MeshCalcTBNSpace filled it
    Vec3 normal{0, 0, 1};  // unit normal (a transform may scale it)
    Color colour = OPAQUE_BLACK;
    Vec2 uv0;  // texture coordinate set 0
    Vec2 uv1;  // texture coordinate set 1

    MeshVertex() = default;
    MeshVertex(const Vec3& p, const Vec3& n, Color c, const Vec2& t0, const Vec2& t1)
        : position(p), normal(n), colour(c), uv0(t0), uv1(t1) {}
};

static_assert(sizeof(MeshVertex) == 68);
static_assert(offsetof(MeshVertex, position) == 0);
static_assert(offsetof(MeshVertex, tangent) == 12);
static_assert(offsetof(MeshVertex, binormal) == 24);
static_assert(offsetof(MeshVertex, normal) == 36);
static_assert(offsetof(MeshVertex, colour) == 48);
static_assert(offsetof(MeshVertex, uv0) == 52);
static_assert(offsetof(MeshVertex, uv1) == 60);

// Most vertices one mesh may hold (about 71 MB). A torus of 512 x 512 segments fits exactly;
// the content stays far below. Generators asked for more produce an empty mesh instead of
// allocating whatever a hostile stream names.
inline constexpr int32_t kMaxMeshVertices = 1 << 20;

struct Mesh {
    int32_t pointCount = 0;     // 1 vertex each
    int32_t lineCount = 0;      // 2 vertices each
    int32_t triangleCount = 0;  // 3 vertices each
    int32_t quadCount = 0;      // 4 vertices each
    std::vector<MeshVertex> vertices;

    int32_t vertexCount() const { return static_cast<int32_t>(vertices.size()); }
    // First vertex of each group.
    int32_t lineStart() const { return pointCount; }
    int32_t triangleStart() const { return pointCount + 2 * lineCount; }
    int32_t quadStart() const { return triangleStart() + 3 * triangleCount; }
};

}  // namespace qf
