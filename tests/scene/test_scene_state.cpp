// The state operators: camera projection, view and clearing; material, fog, draw style,
// texture and depth state for their subtrees, in the passes where each acts.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera.h"
#include "scene/draw_style.h"
#include "scene/fog.h"
#include "scene/material.h"
#include "scene/set_texture.h"
#include "scene/z_buffer.h"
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

// Draws root in every pass in turn, with the attributes and matrices saved around it.
void drawPasses(SceneOperator& root, std::initializer_list<int32_t> passes) {
    // A fresh context for each pass keeps records that one draw leaves behind out of the next, so
    // each pass starts from the same values.
    for (int32_t pass : passes) {
        SceneRenderContext ctx;
        ctx.pass = pass;
        // PushAttrib saves the matrix mode but not the matrices themselves, which is why the three
        // stacks are pushed separately below.
        gl.PushAttrib(0xFFFFF);
        // GL_MODELVIEW comes last so that it is the current matrix mode when root is drawn.
        for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            gl.MatrixMode(mode);
            gl.PushMatrix();
        }
        // The tests set parameters directly on the operator, so it is processed here before its
        // draw uses them.
        processIfDirty(&root);
        root.draw(ctx);
        for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            gl.MatrixMode(mode);
            gl.PopMatrix();
        }
        // Popped after the matrices, since the loop above changes the matrix mode and this puts
        // the caller's mode back.
        gl.PopAttrib();
    }
}

// Returns the first value of a GL query, or 0 if GL rejects the query and writes nothing.
GLint integer(GLenum query) {
    // GL writes as many values as the query has, whatever the caller wants: GL_POLYGON_MODE gives
    // two, for example. Four is the limit here; a matrix query would write sixteen and overrun the
    // array.
    GLint v[4] = {};
    gl.GetIntegerv(query, v);
    return v[0];
}

using CameraTest = GlTest;

// Reads the projection matrix while the camera's input is being drawn and compares it with the one
// GL builds from bounds worked out by hand. Testing bounds rather than single matrix entries
// covers field of view, aspect, zoom and shift in one comparison.
TEST_F(CameraTest, FrustumFollowsFieldOfViewAspectZoomAndLensShift) {
    struct Case {
        float fieldOfView, nearPlane, aspect;
        Vec2 zoom, shift;
        double left, right, bottom, top;
    };
    const double t45 = std::tan(45.0 * 3.1416 / 180.0);  // 1.0000037: 3.1416, not pi
    // Each bound is near * tan(fieldOfView) / 2 * (shift ± 1 / zoom), with aspect as a further
    // factor across. The tangent is of the whole angle and is halved afterwards. The shift counts
    // in half-extents before zoom: in the third case the half-height is 2 * t45 / 2 = t45, zoom 4
    // makes it 0.25 * t45, and shift -1 moves the centre by the full t45, giving -1.25 to -0.75.
    const Case cases[] = {
        {45, 1, 1, {1, 1}, {0, 0}, -0.5 * t45, 0.5 * t45, -0.5 * t45, 0.5 * t45},
        // Aspect 2 and zoom 2 across: half-width 1 / 2; shift 1 moves it by a half-width.
        {45, 1, 2, {2, 1}, {1, 0}, 0.5 * t45, 1.5 * t45, -0.5 * t45, 0.5 * t45},
        {45, 2, 1, {1, 4}, {0, -1}, -t45, t45, -1.25 * t45, -0.75 * t45},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.fieldOfView().setValue(c.fieldOfView);
        camera.nearPlane().setValue(c.nearPlane);
        camera.farPlane().setValue(50);
        camera.aspect().setValue(c.aspect);
        camera.zoom().setComponents(c.zoom);
        camera.lensShift().setComponents(c.shift);
        camera.target().setComponents({0, 0, -1});
        Matrix4 projection;
        ProbeScene probe([&](const SceneRenderContext& ctx) {
            // The matrix has to be copied here, during the draw, because drawPasses pops the
            // projection stack before it returns.
            if (ctx.pass == kFinalPass) projection = currentMatrix(GL_PROJECTION_MATRIX);
        });
        camera.connect(&probe);
        drawPasses(camera, {kFinalPass});

        // GL multiplies the frustum onto the current matrix, so it starts from identity, on a
        // pushed entry that leaves the caller's projection as it was.
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        gl.Frustum(c.left, c.right, c.bottom, c.top, c.nearPlane, 50);
        const Matrix4 expected = currentMatrix(GL_PROJECTION_MATRIX);
        gl.PopMatrix();
        // Back to modelview, so the next case starts in the same matrix mode as the others.
        gl.MatrixMode(GL_MODELVIEW);
        expectMatrixNear(projection, expected, 1e-5f, "projection");
    }
}

// The eye (1, 2, 4) plus the offset (0, 0, 1) puts the camera at (1, 2, 5), looking down the z
// axis at a target five units away. The roll is in radians, about a quarter turn.
TEST_F(CameraTest, ViewLooksFromEyeToTargetAndRollTurnsUp) {
    Camera camera;
    camera.eye().setComponents({1, 2, 4});
    camera.eyeOffset().setComponents({0, 0, 1});
    camera.target().setComponents({1, 2, 0});
    camera.roll().setValue(1.5708f);
    camera.fieldOfView().setValue(45);
    camera.nearPlane().setValue(1);
    camera.farPlane().setValue(10);
    camera.aspect().setValue(1);
    camera.zoom().setComponents({1, 1});
    Matrix4 cameraToWorld, modelview;
    std::vector<int32_t> passes;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        // Every pass is recorded, while the two matrices below are overwritten each time and so
        // end up holding those of the final pass.
        passes.push_back(ctx.pass);
        cameraToWorld = ctx.cameraToWorld;
        modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    });
    camera.connect(&probe);
    drawPasses(camera, {kSetupPass, kShadowPass, kFinalPass});
    EXPECT_EQ(passes, (std::vector<int32_t>{0, 1, 2})) << "its input is drawn in every pass";
    // Matrices are stored by columns: elements 12 to 14 are the translation, here the camera's
    // place in the world with the eye offset added.
    EXPECT_NEAR(cameraToWorld.m[12], 1.0f, 1e-5);
    EXPECT_NEAR(cameraToWorld.m[13], 2.0f, 1e-5);
    EXPECT_NEAR(cameraToWorld.m[14], 5.0f, 1e-5);
    // A quarter roll: the camera's up axis is horizontal in the world.
    EXPECT_NEAR(std::fabs(cameraToWorld.m[4]), 1.0f, 1e-4);
    // Elements 4 to 6 are the camera's up axis in world space. Its x part is compared by size
    // alone, so the test does not fix which way a positive roll turns.
    EXPECT_NEAR(cameraToWorld.m[5], 0.0f, 1e-4);
    // The target is straight ahead.
    const Vec3 target = Matrix4::transformPoint(modelview, {1, 2, 0});
    EXPECT_NEAR(target.x, 0, 1e-5);
    EXPECT_NEAR(target.y, 0, 1e-5);
    EXPECT_NEAR(target.z, -5, 1e-5);
}

// Bit 1 of the flags clears colour and bit 2 clears depth, each independently: 0 leaves both
// buffers alone and 3 clears both.
TEST_F(CameraTest, ClearFlagsChooseColourAndDepth) {
    struct Case {
        int32_t flags;
        std::array<int, 4> colour;
        float depth;
    };
    // Magenta and depth 0.5 are the values put in the buffers beforehand, so finding them again
    // means that buffer was not cleared. The cleared colour 16, 32, 64 is #102040 in decimal.
    for (Case c : {Case{0, {255, 0, 255, 255}, 0.5f}, Case{1, {16, 32, 64, 255}, 0.5f},
                   Case{2, {255, 0, 255, 255}, 1.0f}, Case{3, {16, 32, 64, 255}, 1.0f}}) {
        SCOPED_TRACE(c.flags);
        // A camera without input clears, sets up its view and draws nothing.
        auto show = loadShowSource(
            "nodes:\n"
            "  - class: SceneToRender\n"
            "    name: render\n"
            "    children:\n"
            "      - {class: Camera, eye: [0, 0, 0], fieldOfView: 45, zoom: [1, 1], aspect: 1,"
            " nearPlane: 1,"
            " farPlane: 10, clearColor: \"#102040ff\", clearFlags: " +
            std::to_string(c.flags) + "}\n");
        // Fills both buffers with values that differ from the camera's clear colour and from depth
        // 1, so that a skipped clear can be told from one that happened.
        gl.ClearColor(1, 0, 1, 1);
        gl.ClearDepth(0.5);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Sets the clear depth back to GL's default. Left at 0.5, a later clear with that value
        // would look the same as no clear.
        gl.ClearDepth(1.0);
        // Taken before the draw and compared after it: a push on the texture matrix stack without
        // its pop would show as a greater depth.
        const GLint textureStack = integer(GL_TEXTURE_STACK_DEPTH);
        const auto picture = drawShowScene(show);
        EXPECT_EQ(pixel(picture, 5, 100), c.colour);
        float depth = 0;
        gl.ReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // The tolerance allows for the depth buffer's rounding, as a fixed-point buffer cannot
        // hold 0.5 exactly.
        EXPECT_NEAR(depth, c.depth, 1e-3);
        EXPECT_EQ(integer(GL_TEXTURE_STACK_DEPTH), textureStack);
    }
}

using MaterialTest = GlTest;

// The material's state must be in force when each input is drawn in the shadow and final passes,
// and must be left alone in the setup pass.
TEST_F(MaterialTest, SetsItsStateForEachInputOutsideTheSetupPass) {
    Material material;
    material.diffuse().setComponents(0xff0080ffu);  // r 255, g 128, b 0, a 255
    material.colorMaterial().setValue(1);
    material.blend().setValue(1);
    // Stored source colour, source alpha, destination colour, destination alpha.
    material.blendSrcRgb().setValue(GL_SRC_ALPHA);
    // The four factors are all different, so a mix-up between source and destination or between
    // colour and alpha fails a check.
    material.blendSrcAlpha().setValue(GL_ONE);
    material.blendDstRgb().setValue(GL_ONE_MINUS_SRC_ALPHA);
    material.blendDstAlpha().setValue(GL_ZERO);
    struct Seen {
        int32_t pass;
        bool blend, colorMaterial;
        GLint srcRgb, srcAlpha, dstRgb, dstAlpha;
        float diffuseGreen;
    };
    std::vector<Seen> seen;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        float diffuse[4] = {};
        if (gl.GetMaterialfv) gl.GetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        seen.push_back({ctx.pass, gl.IsEnabled(GL_BLEND) != 0, gl.IsEnabled(GL_COLOR_MATERIAL) != 0,
                        integer(GL_BLEND_SRC_RGB), integer(GL_BLEND_SRC_ALPHA),
                        integer(GL_BLEND_DST_RGB), integer(GL_BLEND_DST_ALPHA), diffuse[1]});
    });
    // The same probe is connected twice, so it is drawn twice in each pass. Three passes then give
    // the six records expected below, and the second of each pair shows that the state still holds
    // for a later input.
    material.connect(&probe);
    material.connect(&probe);
    drawPasses(material, {kSetupPass, kShadowPass, kFinalPass});
    ASSERT_EQ(seen.size(), 6u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.pass);
        EXPECT_EQ(s.blend, s.pass != kSetupPass);
        EXPECT_EQ(s.colorMaterial, s.pass != kSetupPass);
        // In the setup pass the material leaves blending off, so there are no factors of its own
        // to compare.
        if (s.pass == kSetupPass) continue;
        EXPECT_EQ(s.srcRgb, GL_SRC_ALPHA);
        EXPECT_EQ(s.srcAlpha, GL_ONE);
        EXPECT_EQ(s.dstRgb, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(s.dstAlpha, GL_ZERO);
        // With colour material on, GL tracks the current colour instead; check without it.
    }
}

// Checks the lit result as a picture, which the state queries above cannot do. The light has no
// position of its own in this show; the SceneTransform around it places it at (2, 2, 3).
TEST_F(MaterialTest, LitTorus) {
    auto show = loadShowSource(cameraShow(
        "          - class: SceneAdd\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                translation: [2, 2, 3]\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - {class: PointLight, diffuse: \"#ffffffff\", specular: \"#ffffffff\","
        " intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}\n"
        "              - class: Material\n"
        "                ambient: \"#000000ff\"\n"
        "                diffuse: \"#e08020ff\"\n"
        "                specular: \"#ffffffff\"\n"
        "                emission: \"#101010ff\"\n"
        "                shininess: 30\n"
        "                blendSrcRgb: 0\n"
        "                blendSrcAlpha: 0\n"
        "                blendDstRgb: 0\n"
        "                blendDstAlpha: 0\n"
        "                children:\n"
        "                  - class: SceneTransform\n"
        "                    rotation: [1.1, 0.3, 0]\n"
        "                    scale: [1, 1, 1]\n"
        "                    children:\n"
        "                      - class: MeshToScene\n"
        "                        children:\n"
        "                          - class: MeshSmoothNormals\n"
        "                            creaseAngle: 90\n"
        "                            children:\n"
        "                              - {class: Torus, segments: [33, 17], radii: [1.2, 0.5],"
        " sweep: [360, 360]}\n"));
    testing::expectMatchesGolden(drawShowScene(show), "scene_material", 2);
}

using FogTest = GlTest;

// Linear fog keeps (end - distance) / (end - start) of a surface's colour. With start 4 and end
// 12, a point at distance 8 keeps half and takes half of the grey fog; nearer than 4 there is no
// fog, and beyond 12 only fog. The row of four cubes spreads over that range.
TEST_F(FogTest, FadesDistantGeometryInTheFinalPassOnly) {
    auto show = loadShowSource(cameraShow(
        "          - class: Fog\n"
        "            name: fog\n"
        "            fogMode: 9729\n"  // GL_LINEAR
        "            fogColor: \"#808080ff\"\n"
        "            fogStart: 4\n"
        "            fogEnd: 12\n"
        "            density: 0\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                translation: [-1.5, -0.5, 1]\n"
        "                rotation: [0.4, 0.6, 0]\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - class: SceneMultiply\n"
        "                    count: 4\n"
        "                    translation: [0.9, 0.2, -2]\n"
        "                    scale: [1, 1, 1]\n"
        "                    children:\n"
        "                      - class: MeshToScene\n"
        "                        children:\n"
        "                          - {class: Cube, segments: [2, 2, 2], size: [0.8, 0.8, 0.8]}\n"));
    std::vector<std::pair<int32_t, bool>> seen;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        seen.emplace_back(ctx.pass, gl.IsEnabled(GL_FOG) != 0);
    });
    // Connected after the show is loaded, so the probe is a further input of the fog beside the
    // cubes and sees the same state they are drawn with.
    show.node("fog")->connect(&probe);
    testing::expectMatchesGolden(drawShowScene(show), "scene_fog", 2);
    // The records were made while the picture was drawn. This show is drawn in the setup and final
    // passes, so no entry for pass 1 is expected.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{0, false}, {2, true}}));
}

using DrawStyleTest = GlTest;

// Reads the state back from GL while the style's input is drawn, for valid values and for ones out
// of range.
TEST_F(DrawStyleTest, FacesChooseCullingAndThePolygonModeFace) {
    struct Case {
        int32_t faces, polygonMode;
        GLint front, back, culled;
        bool cull;
    };
    // Faces 0 applies the polygon mode to front faces and culls the back, 1 does the reverse, and
    // 2 applies it to both sides without culling. Polygon modes 0, 1 and 2 are points, lines and
    // fill. Out of range, faces 7 culls the back as 0 does, and polygon mode 9 fills as 2 does.
    // Where culling is off, the cull face still reads as GL's default, GL_BACK.
    const Case cases[] = {
        {0, 1, GL_LINE, GL_FILL, GL_BACK, true},    {1, 1, GL_FILL, GL_LINE, GL_FRONT, true},
        {2, 0, GL_POINT, GL_POINT, GL_BACK, false}, {7, 2, GL_FILL, GL_FILL, GL_BACK, true},
        {2, 9, GL_FILL, GL_FILL, GL_BACK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        DrawStyle style;
        style.faces().setValue(c.faces);
        style.polygonMode().setValue(c.polygonMode);
        style.alphaTest().setValue(1);
        style.alphaFunc().setValue(GL_GEQUAL);
        style.alphaRef().setValue(0.5f);
        style.lineWidth().setValue(3);
        GLint mode[2] = {}, culled = 0, alphaFunc = 0;
        bool cull = false, alphaTest = false;
        float lineWidth = 0, alphaRef = 0;
        int draws = 0;
        ProbeScene probe([&](const SceneRenderContext& ctx) {
            ++draws;
            // Draws are counted in both passes, but the state is recorded in the final pass alone,
            // so the setup pass cannot overwrite it.
            if (ctx.pass != kFinalPass) return;
            // Queried directly because this returns two values, front then back, and integer()
            // would drop the second.
            gl.GetIntegerv(GL_POLYGON_MODE, mode);
            culled = integer(GL_CULL_FACE_MODE);
            cull = gl.IsEnabled(GL_CULL_FACE);
            alphaTest = gl.IsEnabled(GL_ALPHA_TEST);
            alphaFunc = integer(GL_ALPHA_TEST_FUNC);
            gl.GetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
            gl.GetFloatv(GL_LINE_WIDTH, &lineWidth);
        });
        style.connect(&probe);
        drawPasses(style, {kSetupPass, kFinalPass});
        EXPECT_EQ(draws, 2);
        EXPECT_EQ(mode[0], c.front);
        EXPECT_EQ(mode[1], c.back);
        EXPECT_EQ(culled, c.culled);
        EXPECT_EQ(cull, c.cull);
        EXPECT_TRUE(alphaTest);
        EXPECT_EQ(alphaFunc, GL_GEQUAL);
        // Exact comparison is sound here: 0.5 and 3 have exact float values.
        EXPECT_EQ(alphaRef, 0.5f);
        EXPECT_EQ(lineWidth, 3.0f);
    }
}

// Faces 2 with polygon mode 1 draws lines on both sides without culling, so the far side of the
// torus shows through the near one.
TEST_F(DrawStyleTest, WireframeTorus) {
    auto show = loadShowSource(
        cameraShow("          - class: DrawStyle\n"
                   "            faces: 2\n"
                   "            polygonMode: 1\n"
                   "            alphaFunc: 519\n"  // GL_ALWAYS
                   "            lineWidth: 1\n"
                   "            children:\n"
                   "              - class: SceneTransform\n"
                   "                rotation: [1.1, 0.3, 0]\n"
                   "                scale: [1, 1, 1]\n"
                   "                children:\n"
                   "                  - class: MeshToScene\n"
                   "                    children:\n"
                   "                      - {class: Torus, segments: [17, 9], radii: [1.2, 0.5],"
                   " sweep: [360, 360]}\n"));
    testing::expectMatchesGolden(drawShowScene(show), "scene_draw_style_wire", 2);
}

using SetTextureTest = GlTest;

// A plane under a texture operator, with TEXTURE_UNIT as a marker that texturedPlane replaces. The
// UV scale of 2 takes the coordinates past 1, so the wrap mode decides what the outer part of the
// plane shows.
const std::string kTexturedPlane =
    "          - class: SetTexture\n"
    "            name: texture\n"
    "            textureUnit: TEXTURE_UNIT\n"
    "            wrapS: 10497\n"  // GL_REPEAT
    "            wrapT: 10497\n"
    "            children:\n"
    "              - class: SceneTransformUV\n"
    "                textureUnit: -1\n"
    "                scale: [2, 2, 1]\n"
    "                children:\n"
    "                  - class: MeshToScene\n"
    "                    children:\n"
    "                      - {class: Plane, segments: [2, 2], size: [3, 3]}\n";

std::string texturedPlane(int unit) {
    std::string yaml = kTexturedPlane;
    // 12 is the length of the marker. The search is case-sensitive, so the textureUnit keys do not
    // match; if the marker were gone, replace would throw for a position out of range.
    yaml.replace(yaml.find("TEXTURE_UNIT"), 12, std::to_string(unit));
    return cameraShow(yaml);
}

TEST_F(SetTextureTest, TexturesItsSceneAndRepeatsUnderTheUvMatrix) {
    auto show = loadShowSource(texturedPlane(0));
    testing::FixedTexture texture;
    // The scene is already the first input from the show, so the texture becomes the second.
    show.node("texture")->connect(&texture);
    testing::expectMatchesGolden(drawShowScene(show), "scene_set_texture", 2);
}

// Separates three situations: no second input, where nothing is drawn; a second input whose
// texture is 0; and a valid texture on a unit that is not routed. The last two must give the same
// picture as the plane without any SetTexture.
TEST_F(SetTextureTest, WithoutTextureOrWithAnUnroutedUnitTheSceneIsUntextured) {
    // Cuts off the SetTexture lines and keeps its child. The search text includes the leading
    // spaces, so the first line stays aligned with the lines nested under it.
    std::string plain =
        kTexturedPlane.substr(kTexturedPlane.find("              - class: SceneTransformUV"));
    const auto untextured = drawShowScene(loadShowSource(cameraShow(plain)));
    EXPECT_EQ(pixel(untextured, 64, 64), (std::array<int, 4>{255, 255, 255, 255}));
    // With one input it draws nothing at all.
    EXPECT_EQ(pixel(drawShowScene(loadShowSource(texturedPlane(0))), 64, 64),
              (std::array<int, 4>{16, 32, 64, 255}));
    // A render operator whose texture is 0: a target that was never drawn.
    {
        // The cross link puts the target at position 1, behind the scene at position 0, just where
        // the other tests connect their texture.
        auto show = loadShowSource(texturedPlane(0) +
                                   "  - {class: RenderTarget, name: target, mode: 1}\n"
                                   "crossLinks:\n"
                                   "  - {consumer: texture, producer: target, position: 1}\n");
        // The whole picture is compared, not one pixel, so any trace of a texture or a changed
        // state would show.
        EXPECT_EQ(drawShowScene(show).rgba, untextured.rgba);
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // One unit above the range and one below it. A real texture is connected in both cases, so the
    // unit alone is the reason for the untextured result.
    for (int unit : {2, -1}) {
        SCOPED_TRACE(unit);
        auto show = loadShowSource(texturedPlane(unit));
        testing::FixedTexture texture;
        show.node("texture")->connect(&texture);
        EXPECT_EQ(drawShowScene(show).rgba, untextured.rgba);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Works on unit 1 rather than 0, so that routing to the wrong unit, or leaving unit 1 active, can
// be noticed.
TEST_F(SetTextureTest, RoutesCoordinatesToItsUnitInTheFinalPassAndRestoresTheRecords) {
    SetTexture set;
    set.textureUnit().setValue(1);
    set.uvSet().setValue(1);
    set.wrapS().setValue(GL_CLAMP_TO_EDGE);
    set.wrapT().setValue(GL_MIRRORED_REPEAT);
    testing::FixedTexture texture;
    struct Seen {
        int32_t pass;
        bool unit1;
        int32_t uvSet;
        GLint bound, wrapS, wrapT;
    };
    std::vector<Seen> seen;
    ProbeScene probe([&](const SceneRenderContext& ctx) {
        // The probe runs in the middle of the operator's draw, so it remembers the active unit and
        // sets it back after looking at unit 1.
        GLint active = integer(GL_ACTIVE_TEXTURE);
        gl.ActiveTexture(GL_TEXTURE1);
        Seen s{ctx.pass,
               ctx.textureUnits[1].enabled,
               ctx.textureUnits[1].uvSet,
               integer(GL_TEXTURE_BINDING_2D),
               0,
               0};
        // With no texture bound, the query would report the wrap modes of GL's default texture, so
        // they stay 0 instead.
        if (s.bound) {
            gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrapS);
            gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrapT);
        }
        gl.ActiveTexture(static_cast<GLenum>(active));
        seen.push_back(s);
    });
    // Order matters: the scene is the first input and the texture the second.
    set.connect(&probe);
    set.connect(&texture);
    // One context serves both passes, and draw is called directly, because drawPasses makes its
    // own contexts and the records could not be examined afterwards.
    SceneRenderContext ctx;
    // An arbitrary mark on a unit the operator does not use; it must still be there after both
    // draws.
    ctx.textureUnits[0].samplerLocation = 7;
    for (int32_t pass : {kSetupPass, kFinalPass}) {
        ctx.pass = pass;
        gl.PushAttrib(0xFFFFF);
        set.draw(ctx);
        gl.PopAttrib();
    }
    ASSERT_EQ(seen.size(), 2u);
    // In the setup pass neither the unit's record nor GL's binding is touched.
    EXPECT_FALSE(seen[0].unit1);
    EXPECT_EQ(seen[0].bound, 0);
    EXPECT_TRUE(seen[1].unit1);
    EXPECT_EQ(seen[1].uvSet, 1);
    EXPECT_EQ(static_cast<GLuint>(seen[1].bound), texture.texture());
    EXPECT_EQ(seen[1].wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(seen[1].wrapT, GL_MIRRORED_REPEAT);
    // After the draws the record of unit 1 is back at its earlier values, so a sibling drawn later
    // with this context does not inherit the routing.
    EXPECT_FALSE(ctx.textureUnits[1].enabled);
    EXPECT_EQ(ctx.textureUnits[1].uvSet, 0);
    EXPECT_EQ(ctx.textureUnits[0].samplerLocation, 7);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

using ZBufferTest = GlTest;

// Mode 0 tests and writes depth, 1 tests without writing, and 2 turns the test off; the
// out-of-range mode 5 acts as 2. In the last two the write mask stays on, but GL writes no depth
// while the test is disabled.
TEST_F(ZBufferTest, ModesSetDepthTestAndWritesInTheFinalPass) {
    struct Case {
        int32_t mode;
        bool test, writes;
    };
    // Before: test off, writes on.
    for (Case c :
         {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{5, false, true}}) {
        SCOPED_TRACE(c.mode);
        ZBuffer zbuffer;
        zbuffer.depthMode().setValue(c.mode);
        zbuffer.depthFunc().setValue(GL_GEQUAL);
        std::vector<std::tuple<int32_t, bool, bool, GLint>> seen;
        ProbeScene probe([&](const SceneRenderContext& ctx) {
            seen.emplace_back(ctx.pass, gl.IsEnabled(GL_DEPTH_TEST) != 0,
                              integer(GL_DEPTH_WRITEMASK) != 0, integer(GL_DEPTH_FUNC));
        });
        zbuffer.connect(&probe);
        // A known state to start from, opposite to mode 0 in the test and to mode 1 in the writes,
        // so a change in the setup pass would be seen.
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_TRUE);
        drawPasses(zbuffer, {kSetupPass, kFinalPass});
        ASSERT_EQ(seen.size(), 2u);
        // The setup pass still has the state from before the draw, including GL's default
        // comparison GL_LESS; GL_GEQUAL appears in the final pass.
        EXPECT_EQ(seen[0], std::make_tuple(0, false, true, GLint{GL_LESS}));
        EXPECT_EQ(seen[1], std::make_tuple(2, c.test, c.writes, GLint{GL_GEQUAL}));
    }
}

// A red quad in front, then a green one behind it and to the right, both under one ZBuffer.
std::string overlappingQuads(int mode) {
    // Ambient and diffuse are black, so the emission alone gives the quad its colour, whatever the
    // lighting.
    const auto quad = [](const std::string& colour, const std::string& at) {
        return "                  - class: Material\n"
               "                    ambient: \"#000000ff\"\n"
               "                    diffuse: \"#000000ff\"\n"  // its alpha is the quad's
               "                    emission: \"" +
               colour +
               "\"\n"
               "                    blendSrcRgb: 0\n"
               "                    blendSrcAlpha: 0\n"
               "                    blendDstRgb: 0\n"
               "                    blendDstAlpha: 0\n"
               "                    children:\n"
               "                      - class: SceneTransform\n"
               "                        translation: " +
               at +
               "\n"
               "                        scale: [1, 1, 1]\n"
               "                        children:\n"
               "                          - class: MeshToScene\n"
               "                            children:\n"
               "                              - {class: Plane, segments: [2, 2], size: [1, 1]}\n";
    };
    // The unit-sized quads are centred at x = -0.25 and 0.25, so they share the strip from -0.25
    // to 0.25. Red is listed first and lies nearer, at z 0.5 against -0.5, so the order of drawing
    // and the order of depth call for different winners there.
    return cameraShow(
        "          - class: ZBuffer\n"
        "            depthMode: " +
        std::to_string(mode) +
        "\n"
        "            depthFunc: 513\n"  // GL_LESS
        "            children:\n"
        "              - class: SceneAdd\n"
        "                children:\n" +
        quad("#ff0000ff", "[-0.25, 0, 0.5]") + quad("#00ff00ff", "[0.25, 0, -0.5]"));
}

// In the shared strip, mode 0 keeps red, since green fails the test against red's stored depth. In
// mode 1 red passes but stores no depth, so green passes too and covers it. In mode 2 nothing is
// tested and the later quad wins.
TEST_F(ZBufferTest, TestOnlyModeLetsLaterGeometryThrough) {
    struct Case {
        int mode;
        std::array<int, 4> overlap;
    };
    for (Case c :
         {Case{0, {255, 0, 0, 255}}, Case{1, {0, 255, 0, 255}}, Case{2, {0, 255, 0, 255}}}) {
        SCOPED_TRACE(c.mode);
        auto show = loadShowSource(overlappingQuads(c.mode));
        const auto picture = drawShowScene(show);
        // The first two pixels lie where one quad is alone and must not depend on the mode; the
        // middle one lies in the overlap.
        EXPECT_EQ(pixel(picture, 48, 64), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(picture, 78, 64), (std::array<int, 4>{0, 255, 0, 255}));
        EXPECT_EQ(pixel(picture, 64, 64), c.overlap);
        if (c.mode == 1) testing::expectMatchesGolden(picture, "scene_zbuffer_test_only", 2);
    }
}

}  // namespace
}  // namespace qf
