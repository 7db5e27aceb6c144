#pragma once

// Helpers for the mesh tests: a mesh operator filled by hand, and vector comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/mesh_operator.h"

namespace qf::testing {

// A mesh operator whose mesh a test sets directly; process only clears the dirty flag.
class HandMesh : public MeshOperator {
public:
    int32_t getType() const override { return 0; }
    void process() override { clearDirty(); }

    // Replaces the mesh and marks the change downstream.
    void set(int32_t points, int32_t lines, int32_t triangles, int32_t quads,
             const std::vector<MeshVertex>& vertices) {
        clearMesh();
        appendVertices(static_cast<int32_t>(vertices.size()), vertices.data());
        mesh_.pointCount = points;
        mesh_.lineCount = lines;
        mesh_.triangleCount = triangles;
        mesh_.quadCount = quads;
        invalidate();
    }
    Mesh& mutableMesh() { return mesh_; }
};

inline MeshVertex vertexAt(float x, float y, float z, float u = 0, float v = 0) {
    return MeshVertex({x, y, z}, {0, 0, 1}, OPAQUE_BLACK, {u, v}, {0, 0});
}

inline ::testing::AssertionResult near(const Vec3& actual, const Vec3& expected,
                                       float tolerance = 1e-5f) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ") within " << tolerance;
}

// Processes op if dirty and returns its mesh.
inline const Mesh& meshOf(MeshOperator& op) {
    if (op.isDirty()) op.process();
    return op.getMesh();
}

}  // namespace qf::testing
