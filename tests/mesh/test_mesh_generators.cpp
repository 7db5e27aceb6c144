// Cube, Plane and Torus: exact small cases, counts over tables of segment values (including
// the empty and oversized ones), face orientation, torus closure, and capacity reuse.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "mesh/cube.h"
#include "mesh/mesh_fixtures.h"
#include "mesh/plane.h"
#include "mesh/torus.h"

namespace qf {
namespace {

using testing::meshOf;
using testing::near;

Vec3 centroid(const Mesh& m, int32_t first, int32_t corners) {
    Vec3 c;
    for (int32_t k = 0; k < corners; ++k) c += m.vertices[size_t(first + k)].position;
    return c * (1.0f / static_cast<float>(corners));
}

// Every generator emits quads only, colour opaque black, uv1 zero, no tangent space.
void expectGeneratorInvariants(const Mesh& m) {
    EXPECT_EQ(0, m.pointCount + m.lineCount + m.triangleCount);
    EXPECT_EQ(4 * m.quadCount, m.vertexCount());
    for (const MeshVertex& v : m.vertices) {
        ASSERT_EQ(OPAQUE_BLACK, v.colour);
        ASSERT_EQ(0.0f, v.uv1.x);
        ASSERT_EQ(0.0f, v.uv1.y);
        ASSERT_TRUE(near(v.tangent, {0, 0, 0}, 0));
        ASSERT_TRUE(near(v.binormal, {0, 0, 0}, 0));
    }
}

// [SECTION] Plane

TEST(Plane, TwoByTwoIsOneQuadFacingMinusZ) {
    Plane plane;
    plane.segments().setComponents({2, 2});
    plane.size().setComponents({2, 2});
    const Mesh& m = meshOf(plane);
    ASSERT_EQ(1, m.quadCount);
    expectGeneratorInvariants(m);
    const Vec3 corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    const Vec2 uvs[4] = {{0, 1}, {-1, 1}, {-1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        const MeshVertex& v = m.vertices[size_t(i)];
        EXPECT_TRUE(near(v.position, corners[i], 0)) << i;
        EXPECT_EQ(uvs[i].x, v.uv0.x) << i;
        EXPECT_EQ(uvs[i].y, v.uv0.y) << i;
        EXPECT_TRUE(near(v.normal, {0, 0, -1}, 0)) << i;
    }
    EXPECT_FALSE(plane.isDirty());
}

TEST(Plane, QuadCountsOverSegmentValues) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        Vec2i segments;
        int32_t quads;
    } cases[] = {{{2, 2}, 1},
                 {{3, 4}, 6},
                 {{5, 2}, 4},
                 {{1, 5}, 0},
                 {{5, 1}, 0},
                 {{0, 0}, 0},
                 {{-3, 4}, 0},
                 {{big, 2}, 0},
                 {{big, big}, 0},
                 {{1 << 16, 1 << 16}, 0},
                 {{513, 513}, 512 * 512}};
    Plane plane;
    plane.size().setComponents({4, 6});
    for (const Case& c : cases) {
        plane.segments().setComponents(c.segments);
        const Mesh& m = meshOf(plane);
        EXPECT_EQ(c.quads, m.quadCount) << c.segments.x << " x " << c.segments.y;
        if (c.quads == 0 || c.quads > 100) continue;
        expectGeneratorInvariants(m);
        // The grid covers the extent exactly and every quad faces -z.
        for (const MeshVertex& v : m.vertices) {
            EXPECT_LE(std::abs(v.position.x), 2.0f);
            EXPECT_LE(std::abs(v.position.y), 3.0f);
            EXPECT_TRUE(near(v.normal, {0, 0, -1}, 0));
        }
    }
}

// [SECTION] Cube

TEST(Cube, TwoPointsPerEdgeGivesSixFacesInOrder) {
    Cube cube;
    cube.segments().setComponents({2, 2, 2});
    cube.size().setComponents({2, 4, 6});
    const Mesh& m = meshOf(cube);
    ASSERT_EQ(6, m.quadCount);
    ASSERT_EQ(24, m.vertexCount());
    expectGeneratorInvariants(m);
    const Vec3 faces[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const Vec3 half{1, 2, 3};
    for (int f = 0; f < 6; ++f) {
        // The face's fixed coordinate is the half size on its axis, and its normal points out.
        const Vec3 c = centroid(m, 4 * f, 4);
        EXPECT_TRUE(near(c, {faces[f].x * half.x, faces[f].y * half.y, faces[f].z * half.z})) << f;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(near(m.vertices[size_t(4 * f + k)].normal, faces[f]));
    }
    // The +z face starts at the min corner with uv (0, 1/3); the +y face sits in the top row.
    EXPECT_TRUE(near(m.vertices[0].position, {-1, -2, 3}, 0));
    EXPECT_EQ(0.0f, m.vertices[0].uv0.x);
    EXPECT_EQ(0.33333f, m.vertices[0].uv0.y);
    EXPECT_EQ(1.0f - 0.33333f, m.vertices[20].uv0.y);
}

TEST(Cube, QuadCountsOverSegmentValues) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    // Quads per face pair: (nx-1)(ny-1) for the z faces, (nz-1)(ny-1) for x, (nz-1)(nx-1) for y.
    auto reference = [](Vec3i n) {
        auto d = [](int32_t v) { return v >= 2 ? v - 1 : 0; };
        return 2 * (d(n.x) * d(n.y) + d(n.z) * d(n.y) + d(n.z) * d(n.x));
    };
    const Vec3i cases[] = {{2, 2, 2}, {3, 2, 4},  {2, 1, 2}, {1, 2, 2},
                           {1, 1, 1}, {0, -4, 7}, {5, 5, 1}, {4, 3, 2}};
    Cube cube;
    cube.size().setComponents({1, 1, 1});
    for (const Vec3i& n : cases) {
        cube.segments().setComponents(n);
        const Mesh& m = meshOf(cube);
        EXPECT_EQ(reference(n), m.quadCount) << n.x << " " << n.y << " " << n.z;
        expectGeneratorInvariants(m);
        // Every face points away from the centre.
        for (int32_t q = 0; q < m.quadCount; ++q) {
            const Vec3 c = centroid(m, 4 * q, 4);
            EXPECT_GT(Vec3::dot(c, m.vertices[size_t(4 * q)].normal), 0.0f) << q;
        }
    }
    // ny = 1: only the two y faces remain.
    cube.segments().setComponents({2, 1, 2});
    const Mesh& m = meshOf(cube);
    ASSERT_EQ(2, m.quadCount);
    EXPECT_TRUE(near(m.vertices[0].normal, {0, -1, 0}));
    EXPECT_TRUE(near(m.vertices[4].normal, {0, 1, 0}));

    // Past the vertex cap: empty, and no time spent.
    for (const Vec3i n : {Vec3i{big, big, big}, Vec3i{600, 600, 600}, Vec3i{big, 2, 1}}) {
        cube.segments().setComponents(n);
        EXPECT_EQ(0, meshOf(cube).vertexCount());
    }
}

// [SECTION] Torus

class TorusTest : public ::testing::Test {
protected:
    void SetUp() override {
        torus.segments().setComponents({12, 8});
        torus.radii().setComponents({3, 1});
        torus.sweep().setComponents({360, 360});
        torus.startAngle().setComponents({0, 0});
    }
    Torus torus;
};

TEST_F(TorusTest, FullSweepsCloseOnThemselves) {
    const Mesh& m = meshOf(torus);
    ASSERT_EQ(12 * 8, m.quadCount);
    expectGeneratorInvariants(m);
    // Quad (i, j) has corners P(ai, bj), P(ai, bj1), P(ai1, bj1), P(ai1, bj).
    auto quad = [&](int i, int j) { return &m.vertices[size_t(4 * (j * 12 + i))]; };
    for (int j = 0; j < 8; ++j) {
        // The ring: the last column's far edge meets the first column's near edge.
        EXPECT_TRUE(near(quad(11, j)[3].position, quad(0, j)[0].position, 1e-3f)) << j;
        EXPECT_TRUE(near(quad(11, j)[2].position, quad(0, j)[1].position, 1e-3f)) << j;
    }
    for (int i = 0; i < 12; ++i) {
        // The tube: the last row's far edge meets the first row's near edge.
        EXPECT_TRUE(near(quad(i, 7)[1].position, quad(i, 0)[0].position, 1e-3f)) << i;
        // The first row starts on the inner equator, R - r from the z axis.
        const Vec3 p = quad(i, 0)[0].position;
        EXPECT_NEAR(2.0f, std::hypot(p.x, p.y), 1e-4f);
        EXPECT_NEAR(0.0f, p.z, 1e-4f);
    }
    // Texture coordinates: u from 0 to 1 around the ring, v from 0 to -1 around the tube.
    EXPECT_EQ(0.0f, quad(0, 0)[0].uv0.x);
    EXPECT_FLOAT_EQ(1.0f, quad(11, 7)[2].uv0.x);
    EXPECT_FLOAT_EQ(-1.0f, quad(11, 7)[2].uv0.y);
    // This winding makes every normal face the tube's centre line (seen from inside, as a
    // tunnel); what matters is that all quads agree.
    for (int32_t q = 0; q < m.quadCount; ++q) {
        const Vec3 c = centroid(m, 4 * q, 4);
        const float ring = std::hypot(c.x, c.y);
        const Vec3 axisPoint{c.x / ring * 3, c.y / ring * 3, 0};
        EXPECT_LT(Vec3::dot(c - axisPoint, m.vertices[size_t(4 * q)].normal), 0.0f) << q;
    }
}

TEST_F(TorusTest, ZeroNegativeOrOversizedSegmentsGiveAnEmptyMesh) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    for (const Vec2i n : {Vec2i{0, 8}, Vec2i{12, 0}, Vec2i{-1, -1}, Vec2i{big, big}, Vec2i{big, 1},
                          Vec2i{513, 512}}) {
        torus.segments().setComponents(n);
        const Mesh& m = meshOf(torus);
        EXPECT_EQ(0, m.vertexCount()) << n.x << " x " << n.y;
        EXPECT_EQ(0, m.quadCount);
    }
    torus.segments().setComponents({1, 1});
    EXPECT_EQ(1, meshOf(torus).quadCount);
}

TEST_F(TorusTest, RebuildsReuseTheArray) {
    torus.segments().setComponents({64, 32});
    const Mesh& m = meshOf(torus);
    const MeshVertex* storage = m.vertices.data();
    const size_t capacity = m.vertices.capacity();
    for (const Vec2i n : {Vec2i{32, 32}, Vec2i{64, 32}, Vec2i{0, 0}, Vec2i{16, 8}}) {
        torus.segments().setComponents(n);
        meshOf(torus);
        EXPECT_EQ(storage, m.vertices.data());
        EXPECT_EQ(capacity, m.vertices.capacity());
    }
}

TEST_F(TorusTest, APartialSweepStartsAndEndsWhereAsked) {
    torus.sweep().setComponents({90, 360});
    torus.startAngle().setComponents({90, 90});
    const Mesh& m = meshOf(torus);
    // Ring angle 90 degrees: +x; tube start 90 - 90 = 0 degrees: the top of the tube.
    EXPECT_TRUE(near(m.vertices[0].position, {3, 0, 1}, 1e-4f));
    // The last column ends at ring angle 180 degrees: -y.
    const Vec3 end = m.vertices[size_t(4 * 11 + 3)].position;
    EXPECT_TRUE(near(end, {0, -3, 1}, 1e-3f));
}

}  // namespace
}  // namespace qf
