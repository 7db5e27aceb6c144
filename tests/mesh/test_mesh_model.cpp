// The mesh model: a fresh mesh operator, appending and copying, and flat face normals.

#include <gtest/gtest.h>

#include "mesh/mesh_fixtures.h"
#include "mesh/plane.h"

namespace qf {
namespace {

using testing::HandMesh;
using testing::meshOf;
using testing::near;
using testing::vertexAt;

TEST(MeshModel, AFreshOperatorIsEmptyWithRoomFor32Vertices) {
    HandMesh op;
    const Mesh& m = op.getMesh();
    EXPECT_EQ(0, m.vertexCount());
    EXPECT_EQ(0, m.pointCount + m.lineCount + m.triangleCount + m.quadCount);
    // Reserving may give more room than asked for, so this is a lower bound.
    EXPECT_GE(m.vertices.capacity(), 32u);
}

TEST(MeshModel, DefaultVertexAndConstructor) {
    const MeshVertex d;
    EXPECT_TRUE(near(d.normal, {0, 0, 1}, 0));
    EXPECT_EQ(OPAQUE_BLACK, d.colour);
    // The vertex constructor takes no tangent or binormal, so both stay zero. Distinct numbers in
    // the two uv pairs would reveal a swap.
    const MeshVertex v({1, 2, 3}, {0, 1, 0}, Color{1, 2, 3, 4}, {5, 6}, {7, 8});
    EXPECT_TRUE(near(v.tangent, {0, 0, 0}, 0));
    EXPECT_TRUE(near(v.binormal, {0, 0, 0}, 0));
    EXPECT_EQ(6.0f, v.uv0.y);
    EXPECT_EQ(7.0f, v.uv1.x);
}

// The cap applies to the total: with one vertex held, adding kMaxMeshVertices would end one over
// it. A negative count is refused, while a count of zero succeeds even with a null source. The
// final count of 1 shows that no refused call changed the mesh.
TEST(MeshModel, AppendRefusesToOutgrowTheCapWithoutReadingTheSource) {
    HandMesh op;
    const MeshVertex one = vertexAt(1, 2, 3);
    EXPECT_TRUE(op.appendVertices(1, &one));
    // Only one record exists behind the pointer: a refused append must not read it.
    EXPECT_FALSE(op.appendVertices(kMaxMeshVertices, &one));
    EXPECT_TRUE(op.appendVertices(0, nullptr));
    EXPECT_FALSE(op.appendVertices(-5, &one));
    EXPECT_EQ(1, op.getMesh().vertexCount());
}

TEST(MeshModel, CopyProcessesADirtySourceAndIsIndependent) {
    Plane plane;
    plane.segments().setComponents({3, 2});
    plane.size().setComponents({2, 2});
    HandMesh copy;
    // The plane has not been processed yet, so the copy must trigger that first or it would find
    // no quads. 3 x 2 points give (3 - 1) * (2 - 1) = 2 quads, which is 8 vertices.
    copy.copyMeshFrom(plane);
    EXPECT_FALSE(plane.isDirty());
    EXPECT_EQ(2, copy.getMesh().quadCount);
    EXPECT_EQ(8, copy.getMesh().vertexCount());
    // Writing to the copy must not show in the plane, which means the vertices are not shared.
    copy.mutableMesh().vertices[0].position = {9, 9, 9};
    EXPECT_FALSE(near(plane.getMesh().vertices[0].position, {9, 9, 9}));

    HandMesh empty;
    // Copying replaces the old mesh instead of adding to it, so an empty source clears the
    // vertices and the quad count.
    copy.copyMeshFrom(empty);
    EXPECT_EQ(0, copy.getMesh().vertexCount());
    EXPECT_EQ(0, copy.getMesh().quadCount);
}

// Vertices are grouped as points, lines, triangles, then quads, and each start adds up the groups
// before it: 2 points, then 2 + 3 * 2 = 8, then 8 + 4 * 3 = 20. The counts alone decide this, as
// the mesh here has no vertices.
TEST(MeshModel, GroupStartsFollowTheCounts) {
    Mesh m;
    m.pointCount = 2;
    m.lineCount = 3;
    m.triangleCount = 4;
    EXPECT_EQ(2, m.lineStart());
    EXPECT_EQ(8, m.triangleStart());
    EXPECT_EQ(20, m.quadStart());
}

TEST(MeshModel, FaceNormalsAreFlatPerFaceAndLeavePointsAndLinesAlone) {
    HandMesh op;
    // The counts must match the list, since set does not check them: 1 + 2 + 2 * 3 + 4 = 13
    // vertices, in group order.
    op.set(1, 1, 2, 1,
           {
               vertexAt(5, 5, 5), vertexAt(0, 0, 0), vertexAt(1, 0, 0),  // point, line
               vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0),  // counter-clockwise
               vertexAt(0, 0, 0), vertexAt(0, 1, 0), vertexAt(1, 0, 0),  // the same, swapped
               vertexAt(0, 0, 1), vertexAt(0, 2, 1), vertexAt(0, 2, 3),  // quad in x = 0,
               vertexAt(0, 0, 3),                                        // not a square
           });
    Mesh& m = op.mutableMesh();
    // No unit normal equals this marker, so any write to the point or the line would show.
    for (int i = 0; i < 3; ++i) m.vertices[size_t(i)].normal = {7, 8, 9};
    op.computeFaceNormals();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(m.vertices[size_t(i)].normal, {7, 8, 9}, 0));
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(near(m.vertices[size_t(i)].normal, {0, 0, 1}));
    // vertexAt starts every normal at +z, so the -z here and the +x of the quad can only come from
    // the computation. Swapping two corners flips the sign, so the winding decides which way a
    // face points.
    for (int i = 6; i < 9; ++i) EXPECT_TRUE(near(m.vertices[size_t(i)].normal, {0, 0, -1}));
    for (int i = 9; i < 13; ++i) EXPECT_TRUE(near(m.vertices[size_t(i)].normal, {1, 0, 0}));
}

}  // namespace
}  // namespace qf
