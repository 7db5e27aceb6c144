// Meshes in the scene, grouping, model and texture matrices, and multiplied subtrees.

#include <gtest/gtest.h>

#include "scene/mesh_to_scene.h"
#include "scene/scene_multiply.h"
#include "scene/scene_transform.h"
#include "scene/scene_transform_uv.h"
#include "scene_test_support.h"

namespace qf {
namespace {

using testing::cameraShow;
using testing::currentMatrix;
using testing::drawShowScene;
using testing::expectMatrixNear;
using testing::GlTest;
using testing::loadShowSource;
using testing::pixel;
using testing::ProbeScene;

// Draws root in the final pass with identity matrices around it, the way a test looks at what
// one node does to the state below it.
void drawFinalPass(Operator* root, SceneRenderContext& ctx) {
    // The pass drawn is whatever ctx holds; the callers leave it at its default. Loading the
    // identity makes the modelview that a probe reads equal to the product of the matrices from
    // root downwards. Texture matrices are not saved here, so a test can check afterwards that a
    // node restored them itself.
    gl.PushAttrib(0xFFFFF);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    processIfDirty(root);
    asScene(root)->draw(ctx);
    // The node may have left another matrix mode current, and the pop has to act on the stack that
    // was pushed.
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}

using MeshToSceneTest = GlTest;

// The mesh counts are primitives, while the draw calls take vertices: 2 lines become 4 and 3 quads
// become 12. The groups come in the order points, lines, triangles, quads. An empty group causes
// no call, and neither does a mesh with no groups at all.
TEST_F(MeshToSceneTest, DrawsEachNonEmptyGroupOnceInGroupOrder) {
    struct Case {
        int32_t points, lines, triangles, quads;
        std::vector<std::pair<GLenum, GLsizei>> expected;
    };
    const Case cases[] = {
        {1, 1, 1, 1, {{GL_POINTS, 1}, {GL_LINES, 2}, {GL_TRIANGLES, 3}, {GL_QUADS, 4}}},
        {0, 2, 0, 3, {{GL_LINES, 4}, {GL_QUADS, 12}}},
        {0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        testing::FixedMesh mesh;
        mesh.mesh().pointCount = c.points;
        mesh.mesh().lineCount = c.lines;
        mesh.mesh().triangleCount = c.triangles;
        mesh.mesh().quadCount = c.quads;
        // The vertex array has to be exactly as long as the counts demand, 1 + 2 + 3 + 4 = 10 in
        // the first case, because a mesh with too few vertices is not drawn.
        mesh.mesh().vertices.resize(
            static_cast<size_t>(c.points + 2 * c.lines + 3 * c.triangles + 4 * c.quads));
        MeshToScene leaf;
        leaf.connect(&mesh);
        testing::DrawArraysCounter counter;
        SceneRenderContext ctx;
        leaf.draw(ctx);
        // An assertion that stops the test, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(counter.calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(counter.calls[i].mode, c.expected[i].first);
            EXPECT_EQ(counter.calls[i].count, c.expected[i].second);
        }
    }
}

// 1000 quads need 4000 vertices and only 4 exist, so a draw call would read far past the array.
// The mesh is refused as a whole, not cut down to the one quad that would fit.
TEST_F(MeshToSceneTest, MeshWhoseCountsExceedItsVerticesDrawsNothing) {
    testing::FixedMesh mesh;
    mesh.mesh().quadCount = 1000;
    mesh.mesh().vertices.resize(4);
    MeshToScene leaf;
    leaf.connect(&mesh);
    testing::DrawArraysCounter counter;
    SceneRenderContext ctx;
    leaf.draw(ctx);
    EXPECT_TRUE(counter.calls.empty());
}

TEST_F(MeshToSceneTest, TextureCoordinatesFollowTheRoutedUnits) {
    // Quad corners carry uv0 = (0, 0) and uv1 = (0.75, 0.75): the set read tells which was routed.
    testing::FixedMesh mesh;
    mesh.mesh().quadCount = 1;
    mesh.mesh().vertices.resize(4);
    // Only uv1 is set; uv0 keeps its zeros. Every corner has the same coordinates, so the quad
    // takes a single colour from the texture, and one pixel is enough to tell the sets apart.
    for (MeshVertex& v : mesh.mesh().vertices) v.uv1 = {0.75f, 0.75f};
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // With identity matrices, corners at -1 and 1 span the whole viewport, so the centre pixel is
    // sure to be covered.
    for (int i = 0; i < 4; ++i)
        mesh.mesh().vertices[static_cast<size_t>(i)].position = {corners[i].x, corners[i].y, 0};
    MeshToScene leaf;
    leaf.connect(&mesh);
    testing::FixedTexture texture;  // red, green / blue, white: (0, 0) blue, (0.75, 0.75) green
    struct Case {
        int32_t uvSet;
        std::array<int, 4> expected;
    };
    // UV set 3 does not exist in the mesh and reads uv1, the same as set 1.
    for (Case c :
         {Case{0, {0, 0, 255, 255}}, Case{1, {0, 255, 0, 255}}, Case{3, {0, 255, 0, 255}}}) {
        SCOPED_TRACE(c.uvSet);
        gl.PushAttrib(0xFFFFF);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.ActiveTexture(GL_TEXTURE1);
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, texture.texture());
        // GL_REPLACE takes the texture's colour as it is, so neither vertex colour nor lighting
        // can tint the value compared.
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        SceneRenderContext ctx;
        // This record tells the mesh leaf to send coordinates to unit 1. The GL calls above only
        // prepare the unit itself.
        ctx.textureUnits[1].enabled = true;
        ctx.textureUnits[1].uvSet = c.uvSet;
        leaf.draw(ctx);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.PopAttrib();
        EXPECT_EQ(pixel(testing::readPixels(testing::kTestScreen, testing::kTestScreen), 64, 64),
                  c.expected);
    }
}

// Checks the picture first and then the matrix behind it. Rotation and non-uniform scale are both
// present above the leaf, so either would be visible if it got through.
TEST_F(MeshToSceneTest, BillboardKeepsTheTranslationButDropsRotationAndScale) {
    const std::string plane =
        "          - class: SceneTransform\n"
        "            name: transform\n"
        "            translation: [0.75, 0.5, 0]\n"
        "            rotation: [0.6, 0.9, 0.7]\n"
        "            scale: [1.5, 0.5, 2]\n"
        "            children:\n"
        "              - class: MeshToScene\n"
        "                name: leaf\n"
        "                billboard: 1\n"
        "                children:\n"
        "                  - {class: Plane, segments: [2, 2], size: [1, 1]}\n";
    auto show = loadShowSource(cameraShow(plane));
    const auto picture = drawShowScene(show);
    testing::expectMatchesGolden(picture, "scene_billboard", 2);

    // In eye space: an unrotated unit square whose centre is the transform's translation.
    SceneRenderContext ctx;
    gl.PushAttrib(0xFFFFF);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // Stands in for the view of a camera 5 units back. The transform's matrix is then multiplied
    // on as it would be in a real draw; it is available because drawing the show has already
    // processed the node.
    gl.Translatef(0, 0, -5);
    gl.MultMatrixf(static_cast<SceneTransform*>(show.node("transform"))->modelMatrix().m);
    asScene(show.node("leaf"))->draw(ctx);
    // The leaf leaves its billboard matrix current, so it can be read after the draw. The push and
    // pop around the block remove it.
    const Matrix4 modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    gl.PopMatrix();
    gl.PopAttrib();
    Matrix4 expected;
    // The identity with a new translation column: the transform's (0.75, 0.5, 0) seen from 5 units
    // back is (0.75, 0.5, -5).
    expected.m[12] = 0.75f;
    expected.m[13] = 0.5f;
    expected.m[14] = -5.0f;
    expectMatrixNear(modelview, expected, 1e-5f, "billboard modelview");
}

using SceneTransformTest = GlTest;

// The translation is added after the pivot has done its work, so each expected point moves by a
// further 0.5 in x. In the second case (2, 0, 0) minus the pivot is (1, 0, 0), the quarter turn
// makes it (0, 1, 0), adding the pivot gives (1, 1, 0), and the translation gives (1.5, 1, 0).
TEST_F(SceneTransformTest, PivotStaysFixedUnderRotationAndScaleActsAboutIt) {
    struct Case {
        Vec3 rotation, scale, pivot, point, expected;
    };
    const Case cases[] = {
        // Rotation only: the pivot stays where it is.
        {{0.3f, 1.1f, -0.7f}, {1, 1, 1}, {2, -1, 0.5f}, {2, -1, 0.5f}, {2, -1, 0.5f}},
        // A quarter turn about z around (1, 0, 0) takes (2, 0, 0) to (1, 1, 0).
        {{0, 0, 1.5707964f}, {1, 1, 1}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
        // Scale 2 about (1, 1, 1) takes (2, 1, 1) to (3, 1, 1).
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SceneTransform transform;
        transform.rotation().setComponents(c.rotation);
        transform.scale().setComponents(c.scale);
        transform.pivot().setComponents(c.pivot);
        transform.translation().setComponents({0.5f, 0, 0});
        // An empty leaf is enough: the transform needs an input for its matrix to be computed, and
        // here nothing is drawn.
        ProbeScene leaf([](const SceneRenderContext&) {});
        transform.connect(&leaf);
        transform.process();
        const Vec3 moved = Matrix4::transformPoint(transform.modelMatrix(), c.point);
        EXPECT_NEAR(moved.x, c.expected.x + 0.5f, 1e-5);
        EXPECT_NEAR(moved.y, c.expected.y, 1e-5);
        EXPECT_NEAR(moved.z, c.expected.z, 1e-5);
    }
}

// The context's scale is the product along the path, component by component: (2, 3, 4) times (0.5,
// 2, 1) is (1, 6, 4), and the modelview diagonal has to agree. After the draw the caller's context
// must be back at 1. These values are exact in floats, so they are compared without tolerance.
TEST_F(SceneTransformTest, ScalesMultiplyDownTheTreeAndAreRestored) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - class: SceneTransform\n"
        "    name: outer\n"
        "    scale: [2, 3, 4]\n"
        "    children:\n"
        "      - class: SceneTransform\n"
        "        name: inner\n"
        "        scale: [0.5, 2, 1]\n");
    Vec3 seen;
    Matrix4 modelview;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        seen = ctx.scale;
        modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    });
    show.node("inner")->connect(&probe);
    show.node("inner")->invalidate();  // its matrix was computed without an input
    SceneRenderContext ctx;
    drawFinalPass(show.node("outer"), ctx);
    EXPECT_EQ(seen.x, 1.0f);
    EXPECT_EQ(seen.y, 6.0f);
    EXPECT_EQ(seen.z, 4.0f);
    EXPECT_EQ(modelview.m[0], 1.0f);
    EXPECT_EQ(modelview.m[5], 6.0f);
    EXPECT_EQ(ctx.scale.x, 1.0f);
    EXPECT_EQ(ctx.scale.y, 1.0f);
}

using SceneTransformUVTest = GlTest;

// Unit -1 stands for both units, 0 and 1 for one of them, and 9 lies out of range, which leaves
// both matrices alone and must raise no GL error.
TEST_F(SceneTransformUVTest, MultipliesTheTextureMatricesOfItsUnitsAndRestoresThem) {
    struct Case {
        int32_t unit;
        bool unit0, unit1;  // whose matrix the subtree sees changed
    };
    for (Case c : {Case{-1, true, true}, Case{0, true, false}, Case{1, false, true},
                   Case{9, false, false}}) {
        SCOPED_TRACE(c.unit);
        SceneTransformUV uv;
        uv.textureUnit().setValue(c.unit);
        uv.translation().setComponents({0.25f, 0.5f, 0});
        uv.scale().setComponents({2, 2, 1});
        Matrix4 seen[2];
        ProbeScene probe([&](const SceneRenderContext&) {
            // Each texture unit has its own matrix stack, so the probe has to activate a unit to
            // read it. It then restores the active unit, because the node still has its own
            // matrices to pop.
            GLint active = 0;
            gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
            for (GLenum unit = 0; unit < 2; ++unit) {
                gl.ActiveTexture(GL_TEXTURE0 + unit);
                seen[unit] = currentMatrix(GL_TEXTURE_MATRIX);
            }
            gl.ActiveTexture(static_cast<GLenum>(active));
        });
        uv.connect(&probe);
        SceneRenderContext ctx;
        drawFinalPass(&uv, ctx);
        const Matrix4 changed = Matrix4::compose({0.25f, 0.5f, 0}, {}, {2, 2, 1});
        expectMatrixNear(seen[0], c.unit0 ? changed : Matrix4{}, 1e-6f, "unit 0");
        expectMatrixNear(seen[1], c.unit1 ? changed : Matrix4{}, 1e-6f, "unit 1");
        for (GLenum unit = 0; unit < 2; ++unit) {
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            // The tolerance is 0 because the old matrix has to come back exactly, as a pop gives
            // it. Undoing the change by arithmetic could leave rounding errors.
            expectMatrixNear(currentMatrix(GL_TEXTURE_MATRIX), Matrix4{}, 0, "after");
        }
        gl.ActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

using SceneMultiplyTest = GlTest;

// Copy 0 is drawn with no step applied, copy 1 with the step and copy 2 with the step squared,
// whose scale is 1.5 * 1.5 = 2.25. The scale in the context does not follow these powers: it is
// 1.5 for each copy.
TEST_F(SceneMultiplyTest, DrawsItsInputUnderSuccessivePowersOfTheStep) {
    SceneMultiply multiply;
    multiply.count().setValue(3);
    multiply.translation().setComponents({1, 0, 0});
    multiply.rotation().setComponents({0, 0, 0.5f});
    multiply.scale().setComponents({1.5f, 1.5f, 1.5f});
    std::vector<Matrix4> seen;
    std::vector<Vec3> scales;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        seen.push_back(currentMatrix(GL_MODELVIEW_MATRIX));
        scales.push_back(ctx.scale);
    });
    multiply.connect(&probe);
    SceneRenderContext ctx;
    drawFinalPass(&multiply, ctx);
    const Matrix4 step = Matrix4::compose({1, 0, 0}, {0, 0, 0.5f}, {1.5f, 1.5f, 1.5f});
    ASSERT_EQ(seen.size(), 3u);
    expectMatrixNear(seen[0], Matrix4{}, 1e-6f, "copy 0");
    expectMatrixNear(seen[1], step, 1e-5f, "copy 1");
    expectMatrixNear(seen[2], step * step, 1e-5f, "copy 2");
    for (const Vec3& s : scales) EXPECT_EQ(s.x, 1.5f) << "every copy scales once, copy 0 too";
}

TEST_F(SceneMultiplyTest, CountBelowOneDrawsNothingAndHugeCountsAreCapped) {
    struct Case {
        int32_t count;
        size_t draws;
    };
    // Zero and negative counts draw nothing. A count of 1 << 30 stops at kMaxSceneMultiplyCount;
    // without that limit, a single parameter value would ask for about a billion draws.
    for (Case c : {Case{0, 0}, Case{-4, 0}, Case{1, 1},
                   Case{1 << 30, static_cast<size_t>(kMaxSceneMultiplyCount)}}) {
        SCOPED_TRACE(c.count);
        SceneMultiply multiply;
        multiply.count().setValue(c.count);
        size_t draws = 0;
        ProbeScene probe([&](const SceneRenderContext&) { ++draws; });
        multiply.connect(&probe);
        SceneRenderContext ctx;
        drawFinalPass(&multiply, ctx);
        EXPECT_EQ(draws, c.draws);
    }
}

// The outer transform moves the start of the row, so copy 0 sits at (-1.6, -0.6) and copy 1 at
// (-1.6 + 1.2, -0.6 + 0.5) = (-0.4, -0.1). Each later copy is also turned and enlarged by the
// steps before it.
TEST_F(SceneMultiplyTest, RowOfCubes) {
    auto show = loadShowSource(cameraShow(
        "          - class: SceneTransform\n"
        "            translation: [-1.6, -0.6, 0]\n"
        "            scale: [1, 1, 1]\n"
        "            children:\n"
        "              - class: SceneMultiply\n"
        "                name: multiply\n"
        "                count: 3\n"
        "                translation: [1.2, 0.5, 0]\n"
        "                rotation: [0, 0, 0.3]\n"
        "                scale: [1.1, 1.1, 1.1]\n"
        "                children:\n"
        "                  - class: MeshToScene\n"
        "                    children:\n"
        "                      - {class: Cube, segments: [2, 2, 2], size: [0.6, 0.6, 0.6]}\n"));
    testing::expectMatchesGolden(drawShowScene(show), "scene_multiply", 2);
    // Animating the count rebuilds the copies on the next draw.
    auto* multiply = static_cast<SceneMultiply*>(show.node("multiply"));
    multiply->count().setValue(5);
    drawShowScene(show);
    // The copies are counted after the draw because setting the parameter alone does not rebuild
    // them.
    EXPECT_EQ(multiply->copies().size(), 5u);
    multiply->count().setValue(0);
    // With a count of 0 the centre shows the clear colour, so copies from the earlier draws are
    // not drawn again.
    EXPECT_EQ(pixel(drawShowScene(show), 64, 64), (std::array<int, 4>{16, 32, 64, 255}));
}

}  // namespace
}  // namespace qf
