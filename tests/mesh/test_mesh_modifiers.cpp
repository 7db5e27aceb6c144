// MeshTransform, MeshExplode, MeshSmoothNormals and MeshCalcTBNSpace: their inputs, the reuse
// rule, and each against small exact cases; smoothing also against an all-pairs reference.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/graph.h"
#include "core/operator_factory.h"
#include "mesh/cube.h"
#include "mesh/mesh_calc_tbn_space.h"
#include "mesh/mesh_explode.h"
#include "mesh/mesh_fixtures.h"
#include "mesh/mesh_smooth_normals.h"
#include "mesh/mesh_transform.h"
#include "mesh/plane.h"
#include "mesh/torus.h"
#include "spline/spline_line.h"

namespace qf {
namespace {

using testing::HandMesh;
using testing::meshOf;
using testing::near;
using testing::vertexAt;

// Type numbers passed to createOperator. Both tests below run their checks on each of them, and
// print the number on failure because the loop itself does not show which type broke.
constexpr int32_t kModifierTypes[] = {63, 64, 65, 69};

// [SECTION] inputs

TEST(MeshModifiers, WithoutExactlyOneMeshInputTheMeshIsEmpty) {
    Plane plane;
    // Segments count grid points along a side, so {2, 2} is one cell: one quad with the 4 vertices
    // that the valid operator must deliver at the end of the loop.
    plane.segments().setComponents({2, 2});
    plane.size().setComponents({1, 1});
    SplineLine notAMesh;
    for (int32_t type : kModifierTypes) {
        auto none = createOperator(type);
        auto two = createOperator(type);
        two->connect(&plane);
        // The same plane connected twice still counts as two inputs, so this operator must refuse
        // it just as it would two different meshes.
        two->connect(&plane);
        auto wrong = createOperator(type);
        // Connecting a spline is not refused here; the wrong kind of input shows up only when the
        // mesh is computed.
        wrong->connect(&notAMesh);
        auto one = createOperator(type);
        one->connect(&plane);
        for (Operator* op : {none.get(), two.get(), wrong.get()}) {
            auto* mesh = asMesh(op);
            ASSERT_NE(nullptr, mesh);
            // process() must leave an empty mesh and also clear the dirty flag when the inputs are
            // unusable. If the flag stayed set, the operator would count as out of date after each
            // attempt.
            mesh->process();
            EXPECT_EQ(0, mesh->getMesh().vertexCount()) << type;
            EXPECT_FALSE(mesh->isDirty()) << type;
        }
        // The counter-check: with exactly one mesh connected the same types do produce vertices,
        // so the zeros above come from the inputs.
        EXPECT_EQ(4, meshOf(*asMesh(one.get())).vertexCount()) << type;
    }
}

TEST(MeshModifiers, FollowAChangedInput) {
    for (int32_t type : kModifierTypes) {
        Plane plane;  // declared first: it outlives its consumer, which it invalidates
        plane.segments().setComponents({2, 2});
        plane.size().setComponents({2, 2});
        auto op = createOperator(type);
        op->connect(&plane);
        // The expected x values are the plane's own, so the transform needs a scale of 1. The
        // other types run with their parameters as created.
        if (auto* transform = dynamic_cast<MeshTransform*>(op.get())) {
            transform->scale().setComponents({1, 1, 1});
        }
        auto* mesh = asMesh(op.get());
        // Vertex 1 lies at half the plane's width: 2 / 2 = 1 here, and 4 / 2 = 2 after the size
        // changes.
        EXPECT_EQ(1.0f, meshOf(*mesh).vertices[1].position.x) << type;
        plane.size().setComponents({4, 2});
        // Changing the plane's parameter must reach its consumer at once, before anything is
        // evaluated. Without that the operator would go on serving the mesh for the old size.
        EXPECT_TRUE(mesh->isDirty());
        EXPECT_EQ(2.0f, meshOf(*mesh).vertices[1].position.x) << type;
    }
}

// [SECTION] MeshTransform

class TransformTest : public ::testing::Test {
protected:
    // The four numbers given to set() count points, lines, triangles and quads, and the vertices
    // follow in that order. Here 1 point and 1 triangle take 1 + 3 = 4 vertices.
    void SetUp() override {
        source.set(1, 0, 1, 0,
                   {vertexAt(1, 0, 0), vertexAt(0, 0, 0), vertexAt(2, 0, 0), vertexAt(0, 3, 0)});
        // Only vertex 0 gets a normal along y. The others keep (0, 0, 1), which a turn about z
        // would leave as it is, so they could not show whether normals rotate.
        source.mutableMesh().vertices[0].normal = {0, 1, 0};
        transform.connect(&source);
        transform.scale().setComponents({1, 1, 1});
    }
    // Declared before the transform so that it is destroyed after it: members go in reverse order,
    // and the source has to outlive the operator connected to it.
    HandMesh source;
    MeshTransform transform;
};

TEST_F(TransformTest, TranslationMovesPositionsAndNotNormals) {
    transform.translation().setComponents({1, 2, 3});
    const Mesh& m = meshOf(transform);
    ASSERT_EQ(4, m.vertexCount());
    // A tolerance of 0 asks for exact equality, which small whole numbers allow: (1, 0, 0) + (1,
    // 2, 3) = (2, 2, 3).
    EXPECT_TRUE(near(m.vertices[0].position, {2, 2, 3}, 0));
    EXPECT_TRUE(near(m.vertices[3].position, {1, 5, 3}, 0));
    EXPECT_TRUE(near(m.vertices[0].normal, {0, 1, 0}, 0));
    EXPECT_TRUE(near(m.vertices[1].normal, {0, 0, 1}, 0));
}

TEST_F(TransformTest, ScaleIsNotRenormalisedAndRotationTurnsAboutThePivot) {
    transform.scale().setComponents({2, 2, 2});
    const Mesh& scaled = meshOf(transform);
    // The normal goes through the same scale as the positions and is not brought back to unit
    // length, so (0, 1, 0) comes out as (0, 2, 0).
    EXPECT_TRUE(near(scaled.vertices[0].normal, {0, 2, 0}));
    EXPECT_TRUE(near(scaled.vertices[2].position, {4, 0, 0}));

    // A quarter turn about z around the pivot (1, 0, 0): the pivot stays, (2, 0, 0) goes to
    // (1, 1, 0), and normals turn without moving.
    transform.scale().setComponents({1, 1, 1});
    transform.pivot().setComponents({1, 0, 0});
    // Rotation is in radians; acos(-1) is pi, so this is 90 degrees.
    transform.rotation().setComponents({0, 0, std::acos(-1.0f) / 2});
    const Mesh& turned = meshOf(transform);
    EXPECT_TRUE(near(turned.vertices[0].position, {1, 0, 0}));
    EXPECT_TRUE(near(turned.vertices[2].position, {1, 1, 0}));
    EXPECT_TRUE(near(turned.vertices[0].normal, {-1, 0, 0}));
    // Scaling about the pivot too.
    transform.rotation().setComponents({0, 0, 0});
    transform.scale().setComponents({3, 1, 1});
    // With the pivot still at x = 1 the result is 1 + (2 - 1) * 3 = 4. Scaling about the origin
    // would give 6.
    EXPECT_TRUE(near(meshOf(transform).vertices[2].position, {4, 0, 0}));
}

TEST_F(TransformTest, KeepsItsAttributesWhileTheVertexCountStaysTheSame) {
    // This first evaluation fills the output with 4 vertices. Without it the next one would have
    // nothing to keep and would copy the new uv as well.
    meshOf(transform);
    // Same vertex count: positions and normals follow the input, the rest is kept.
    std::vector<MeshVertex> moved(source.getMesh().vertices);
    // Position and uv both change, so the checks can tell what is refreshed from what is kept: x
    // becomes 1 + 10 = 11 while uv0 stays 0.
    for (MeshVertex& v : moved) {
        v.position.x += 10;
        v.uv0 = {5, 5};
    }
    source.set(1, 0, 1, 0, moved);
    const Mesh& m = meshOf(transform);
    EXPECT_EQ(11.0f, m.vertices[0].position.x);
    EXPECT_EQ(0.0f, m.vertices[0].uv0.x);
    // A new vertex count: everything is taken afresh.
    moved.push_back(vertexAt(0, 0, 0, 7, 7));
    // Five points take 5 vertices instead of 4. That difference makes the transform copy the whole
    // input, including the uv of 5 it had ignored before.
    source.set(5, 0, 0, 0, moved);
    EXPECT_EQ(5, meshOf(transform).pointCount);
    // m was taken before the last evaluation and is read again here, so the transform must refill
    // the same Mesh object rather than hand out another.
    EXPECT_EQ(5.0f, m.vertices[0].uv0.x);
    EXPECT_EQ(7.0f, m.vertices[4].uv0.x);
}

// [SECTION] MeshExplode

TEST(MeshExplode, AmountZeroMovesEveryFaceByTheBaseDistanceAwayFromTheCenter) {
    Cube cube;
    cube.segments().setComponents({3, 3, 3});
    cube.size().setComponents({2, 2, 2});
    MeshExplode explode;
    explode.connect(&cube);
    explode.seed().setValue(7);
    // Amount 0 switches off the random part, leaving a shift that can be calculated exactly
    // whatever the seed.
    explode.amount().setValue(0);
    explode.baseDistance().setValue(0.5f);
    explode.center().setComponents({0.25f, 0, 0});
    const Mesh& in = meshOf(cube);
    const Mesh& out = meshOf(explode);
    ASSERT_EQ(in.vertexCount(), out.vertexCount());
    for (int32_t q = 0; q < in.quadCount; ++q) {
        // c sums the quad's corners from zero; a quarter of it is the quad's middle, and the
        // direction runs from the explode center to there. For a middle of (1, 0.5, 0.5) that is
        // (0.75, 0.5, 0.5), which is normalised and then scaled by 0.5.
        Vec3 c;
        for (int k = 0; k < 4; ++k) c += in.vertices[size_t(4 * q + k)].position;
        Vec3 d = c * 0.25f - Vec3{0.25f, 0, 0};
        d.normalize();
        for (int k = 0; k < 4; ++k) {
            const auto i = size_t(4 * q + k);
            EXPECT_TRUE(near(out.vertices[i].position, in.vertices[i].position + d * 0.5f)) << q;
            // Faces are moved, not turned, so normals must match the input bit for bit.
            EXPECT_TRUE(near(out.vertices[i].normal, in.vertices[i].normal, 0));
        }
    }
}

TEST(MeshExplode, TrianglesUseTheirCentroidAndPointsAndLinesFollowTheInput) {
    HandMesh source;
    const std::vector<MeshVertex> vertices = {vertexAt(9, 9, 9), vertexAt(1, 1, 1),
                                              vertexAt(2, 2, 2), vertexAt(0, 0, 0),
                                              vertexAt(3, 0, 0), vertexAt(0, 3, 0)};
    // One point (vertex 0), one line (1 and 2) and one triangle (3 to 5). Only the triangle may
    // move.
    source.set(1, 1, 1, 0, vertices);
    MeshExplode explode;
    explode.connect(&source);
    explode.seed().setValue(3);
    explode.amount().setValue(1);
    const Mesh& out = meshOf(explode);
    // The random part lies along the centroid direction, at most 3 long.
    const Vec3 dir = Vec3{0.999f, 0.999f, 0} * (1 / std::sqrt(2 * 0.999f * 0.999f));
    const Vec3 shift = out.vertices[3].position - vertices[3].position;
    EXPECT_LE(shift.length(), 3.0f);
    // A zero cross product means the shift is parallel to dir. It leaves length and sign open,
    // because the random amount is not predicted here.
    EXPECT_TRUE(near(Vec3::cross(shift, dir), {0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(out.vertices[size_t(i)].position, vertices[size_t(i)].position, 0));
    }
    // The kept point follows its input even though the vertex count did not change.
    std::vector<MeshVertex> moved = vertices;
    moved[0].position = {-1, -1, -1};
    source.set(1, 1, 1, 0, moved);
    EXPECT_TRUE(near(meshOf(explode).vertices[0].position, {-1, -1, -1}, 0));
}

// [SECTION] MeshSmoothNormals

// All-pairs reference: each corner averages the face normals of every corner within 0.001
// that meets it at less than the crease angle.
std::vector<Vec3> referenceSmooth(const Mesh& m, float crease) {
    // One face's use of a vertex, together with that face's normal. Points and lines make no
    // corners, so they neither give nor receive a smoothed normal.
    struct Corner {
        int32_t vertex;
        Vec3 face;
    };
    std::vector<Corner> corners;
    for (int32_t t = 0, i = m.triangleStart(); t < m.triangleCount; ++t, i += 3) {
        const Vec3 n =
            triangleNormal(m.vertices[size_t(i)].position, m.vertices[size_t(i + 1)].position,
                           m.vertices[size_t(i + 2)].position);
        for (int k = 0; k < 3; ++k) corners.push_back({i + k, n});
    }
    for (int32_t q = 0, i = m.quadStart(); q < m.quadCount; ++q, i += 4) {
        const Vec3 n =
            quadNormal(m.vertices[size_t(i)].position, m.vertices[size_t(i + 1)].position,
                       m.vertices[size_t(i + 2)].position, m.vertices[size_t(i + 3)].position);
        for (int k = 0; k < 4; ++k) corners.push_back({i + k, n});
    }
    std::vector<Vec3> normals;
    // Starting from the input normals keeps those of points and lines, since the loop below writes
    // only to vertices that belong to a corner.
    for (const MeshVertex& v : m.vertices) normals.push_back(v.normal);
    for (const Corner& j : corners) {
        const Vec3 pj = m.vertices[size_t(j.vertex)].position;
        Vec3 sum;
        int n = 0;
        for (const Corner& k : corners) {
            const Vec3 d = m.vertices[size_t(k.vertex)].position - pj;
            // Nearness is tested per axis, so the neighbourhood is a box and not a sphere, and a
            // difference of exactly EPSILON still counts as near.
            if (std::abs(d.x) > EPSILON || std::abs(d.y) > EPSILON || std::abs(d.z) > EPSILON)
                continue;
            // The corner itself always counts, so n is at least 1 and the division below is
            // defined. Nearly equal normals are accepted before acos, because rounding can lift
            // their dot product above 1, where acos gives NaN and the comparison fails. It also
            // keeps equal faces together at a crease of 0.
            if (&k == &j || Vec3::approxEquals(j.face, k.face) ||
                std::acos(Vec3::dot(j.face, k.face)) < crease) {
                sum += k.face;
                ++n;
            }
        }
        // Each corner weighs the same whatever its face's area. Two corners facing (0, 0, 1) and
        // one facing (1, 0, 0) sum to (1, 0, 2) before normalising.
        sum = sum * (1.0f / float(n));
        sum.normalize();
        normals[size_t(j.vertex)] = sum;
    }
    return normals;
}

TEST(MeshSmoothNormals, MatchesTheAllPairsReference) {
    Cube cube;
    cube.segments().setComponents({3, 2, 4});
    cube.size().setComponents({1, 2, 3});
    Torus torus;
    torus.segments().setComponents({10, 7});
    torus.radii().setComponents({2, 0.5f});
    torus.sweep().setComponents({360, 270});
    torus.startAngle().setComponents({0, 0});
    Plane plane;
    plane.segments().setComponents({4, 3});
    plane.size().setComponents({2, 2});
    // Triangles and quads sharing corners, with a point and a line that keep their normals.
    HandMesh mixed;
    // 1 point, 1 line, 2 triangles and 1 quad need 1 + 2 + 6 + 4 = 13 vertices. The last one is
    // 0.0004 from the origin, within the merge distance, so the quad must be smoothed with both
    // triangles that meet there.
    mixed.set(1, 1, 2, 1,
              {vertexAt(0, 0, 0), vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 0, 0),
               vertexAt(1, 0, 0), vertexAt(0, 1, 0), vertexAt(0, 0, 0), vertexAt(0, 1, 0),
               vertexAt(0, 0.0005f, 1), vertexAt(1, 0, 0), vertexAt(1, 1, 0.5f), vertexAt(0, 1, 0),
               vertexAt(0.0004f, 0, 0)});
    // The point shares its position with triangle corners but must stay out of their average; this
    // normal, not even of unit length, would reveal any change.
    mixed.mutableMesh().vertices[0].normal = {0.5f, 0, 0};

    for (MeshOperator* input :
         std::initializer_list<MeshOperator*>{&cube, &torus, &plane, &mixed}) {
        // 89 and 91 lie on either side of the cube's right angles, so its edges stay sharp at one
        // and merge at the other.
        for (int32_t degrees : {0, 10, 30, 45, 60, 89, 91, 100, 180}) {
            MeshSmoothNormals smooth;
            smooth.connect(input);
            smooth.creaseAngle().setValue(degrees);
            const Mesh& m = meshOf(smooth);
            const std::vector<Vec3> expected =
                referenceSmooth(meshOf(*input), smooth.creaseRadians());
            ASSERT_EQ(expected.size(), m.vertices.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_TRUE(near(m.vertices[i].normal, expected[i]))
                    << "input " << input->getType() << ", " << degrees << " degrees, vertex " << i;
            }
        }
    }
}

TEST(MeshSmoothNormals, ACubeKeepsItsEdgesAt30DegreesAndRoundsItsCornersAt100) {
    Cube cube;
    cube.segments().setComponents({2, 2, 2});
    cube.size().setComponents({2, 2, 2});
    MeshSmoothNormals smooth;
    smooth.connect(&cube);
    smooth.creaseAngle().setValue(30);
    const Mesh& flat = meshOf(smooth);
    for (size_t i = 0; i < flat.vertices.size(); ++i) {
        // Neighbouring faces meet at 90 degrees, beyond the 30 allowed, so only equal normals are
        // averaged and the result must be exact.
        EXPECT_TRUE(near(flat.vertices[i].normal, cube.getMesh().vertices[i].normal, 0)) << i;
    }
    // The conversion uses 3.1416 for pi, giving 0.5236. The tolerance is tight enough to tell it
    // from a more precise pi, which differs by about 1.2e-6.
    EXPECT_NEAR(30 * 3.1416f / 180, smooth.creaseRadians(), 1e-7f);

    smooth.creaseAngle().setValue(100);
    const Mesh& round = meshOf(smooth);
    const float s = 1 / std::sqrt(3.0f);
    for (const MeshVertex& v : round.vertices) {
        const Vec3& p = v.position;  // a cube corner: (+-1, +-1, +-1)
        // Three faces at 90 degrees to each other now fall under the 100 degree limit, so each
        // corner averages three axis normals: (1, 1, 1) becomes about (0.577, 0.577, 0.577).
        EXPECT_TRUE(near(v.normal, {p.x * s, p.y * s, p.z * s})) << p.x << p.y << p.z;
    }
}

TEST(MeshSmoothNormals, AFlatPlaneKeepsItsFaceNormal) {
    Plane plane;
    plane.segments().setComponents({6, 5});
    plane.size().setComponents({3, 3});
    MeshSmoothNormals smooth;
    smooth.connect(&plane);
    smooth.creaseAngle().setValue(60);
    for (const MeshVertex& v : meshOf(smooth).vertices) EXPECT_TRUE(near(v.normal, {0, 0, -1}));
}

// Meshes collapsed below the merge distance put every corner in one cluster: in a show they
// must finish quickly (no quadratic insertion, comparisons once per distinct normal) and leave
// finite normals, or be refused by the show's work budget when the normals are all distinct.
TEST(MeshSmoothNormals, DegenerateMeshesStayCheap) {
    struct Case {
        Vec2 radii;
        Vec2i segments;
    } cases[] = {
        {{0, 0}, {256, 256}},              // every corner at the origin, zero face normals
        {{0.0002f, 0.0001f}, {128, 128}},  // one cluster of distinct normals
        {{1000, 0}, {512, 512}},           // a flat ring: the tube has no thickness
    };
    for (const Case& c : cases) {
        Torus torus;
        torus.segments().setComponents(c.segments);
        torus.radii().setComponents(c.radii);
        torus.sweep().setComponents({360, 360});
        MeshSmoothNormals smooth;
        smooth.connect(&torus);
        smooth.creaseAngle().setValue(90);
        Graph show;
        torus.attachMeter(&show.meter);
        smooth.attachMeter(&show.meter);
        // Both operators report to the same meter, and it is started before the first evaluation
        // so that the torus and the smoothing are counted together.
        show.meter.beginPrecalculation();
        // Finishing within the budget is accepted for every case. A BudgetError is accepted only
        // for the second case, and only if its message names the work budget.
        try {
            const Mesh& m = meshOf(smooth);
            // The torus closes on itself, so it has one quad per segment pair: 256 * 256 * 4 =
            // 262144 vertices in the first case.
            EXPECT_EQ(4 * c.segments.x * c.segments.y, m.vertexCount());
            for (const MeshVertex& v : m.vertices) {
                // One infinite or NaN component makes the whole sum non-finite, so a single test
                // covers all three.
                ASSERT_TRUE(std::isfinite(v.normal.x + v.normal.y + v.normal.z));
            }
        } catch (const BudgetError& e) {
            // Only the cluster of distinct normals costs that much.
            EXPECT_EQ(c.radii.x, 0.0002f) << e.what();
            EXPECT_NE(std::string(e.what()).find("work budget"), std::string::npos) << e.what();
        }
    }
}

// [SECTION] MeshCalcTBNSpace

TEST(MeshCalcTBNSpace, TheReferenceTriangleGetsTheAxes) {
    HandMesh source;
    // A line comes first (vertices 0 and 1), then a triangle whose uv equals its x and y. The
    // tangent follows growing u and the binormal growing v, hence the x and y axes.
    source.set(0, 1, 1, 0,
               {vertexAt(4, 4, 4), vertexAt(5, 5, 5), vertexAt(0, 0, 0, 0, 0),
                vertexAt(1, 0, 0, 1, 0), vertexAt(0, 1, 0, 0, 1)});
    MeshCalcTBNSpace tbn;
    tbn.connect(&source);
    const Mesh& m = meshOf(tbn);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(near(m.vertices[size_t(i)].tangent, {1, 0, 0})) << i;
        EXPECT_TRUE(near(m.vertices[size_t(i)].binormal, {0, 1, 0})) << i;
    }
    // Lines have no face to derive a tangent from, so theirs stays zero.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(near(m.vertices[size_t(i)].tangent, {0, 0, 0}, 0));
}

TEST(MeshCalcTBNSpace, APlaneWithItsNegatedUGetsMinusXAndY) {
    Plane plane;
    plane.segments().setComponents({4, 3});
    plane.size().setComponents({2, 1});
    MeshCalcTBNSpace tbn;
    tbn.connect(&plane);
    const Mesh& m = meshOf(tbn);
    // 4 by 3 grid points make 3 * 2 = 6 quads of 4 vertices each.
    ASSERT_EQ(24, m.vertexCount());
    for (const MeshVertex& v : m.vertices) {
        // On this plane u grows towards negative x, so the tangent points along -x while the
        // binormal stays +y.
        EXPECT_TRUE(near(v.tangent, {-1, 0, 0}));
        EXPECT_TRUE(near(v.binormal, {0, 1, 0}));
    }
}

}  // namespace
}  // namespace qf
