// The three-pass traversal: the unlit fallback, lights set up and counted in the set-up pass,
// the GL state left as it was found, the draw budget, the shadow pass, and each scene class
// against its schema record.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"
#include "core/stream_reader.h"
#include "render/drawing_context.h"
#include "render/render_target.h"
#include "render/shader_program.h"
#include "scene/drawing_families.h"
#include "scene/mesh_to_scene.h"
#include "scene/scene_add.h"
#include "scene_test_support.h"
#include "support/schema_records.h"

namespace qf {
namespace {

using testing::cameraShow;
using testing::drawShowScene;
using testing::GlTest;
using testing::loadShowSource;
using testing::pixel;

// Indented by ten columns, because cameraShow appends it below a "children:" key at column eight.
// It holds no light, which is what the fallback test needs.
const std::string kRotatedCube =
    "          - class: SceneTransform\n"
    "            rotation: [0.5, 0.7, 0]\n"
    "            scale: [1, 1, 1]\n"
    "            children:\n"
    "              - class: MeshToScene\n"
    "                children:\n"
    "                  - {class: Cube, segments: [2, 2, 2], size: [1.6, 1.6, 1.6]}\n";

// A torus lit by a red light on the left and a green one on the right, both 3 units out.
const std::string kTwoLights =
    "          - class: SceneAdd\n"
    "            children:\n"
    "              - class: SceneTransform\n"
    "                translation: [-3, 0, 2]\n"
    "                scale: [1, 1, 1]\n"
    "                children:\n"
    "                  - {class: PointLight, name: red, diffuse: \"#ff0000ff\","
    " intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}\n"
    "              - class: SceneTransform\n"
    "                translation: [3, 0, 2]\n"
    "                scale: [1, 1, 1]\n"
    "                children:\n"
    "                  - {class: PointLight, name: green, diffuse: \"#00ff00ff\","
    " intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}\n"
    "              - class: SceneTransform\n"
    "                rotation: [1.2, 0, 0]\n"
    "                scale: [1, 1, 1]\n"
    "                children:\n"
    "                  - class: MeshToScene\n"
    "                    children:\n"
    "                      - class: MeshSmoothNormals\n"
    "                        creaseAngle: 90\n"
    "                        children:\n"
    "                          - {class: Torus, segments: [33, 17], radii: [1.2, 0.5],"
    " sweep: [360, 360]}\n";

using SceneTraversalTest = GlTest;

// With no light in the scene the traversal makes the surfaces glow white instead of leaving them
// black. The vertex colour of the cube is black, so white here can only come from that fallback.
TEST_F(SceneTraversalTest, SceneWithoutLightsIsDrawnWhiteByEmission) {
    auto show = loadShowSource(cameraShow(kRotatedCube));
    const auto picture = drawShowScene(show);
    EXPECT_EQ(pixel(picture, 64, 64), (std::array<int, 4>{255, 255, 255, 255}));
    // A corner the cube does not reach keeps the clear colour #102040ff, so the white is the
    // cube's and not the whole screen's.
    EXPECT_EQ(pixel(picture, 2, 2), (std::array<int, 4>{16, 32, 64, 255}));
    testing::expectMatchesGolden(picture, "scene_unlit_fallback", 2);
}

// The fallback depends on how many lights were counted, not on how many are on: a light with
// enabled 0 still raises the count.
TEST_F(SceneTraversalTest, DisabledLightCountsSoTheSceneIsNotGivenTheFallback) {
    // Lighting stays off, so the cube shows its vertex colour, black, instead of white.
    auto show = loadShowSource(cameraShow(
        "          - class: PointLight\n"
        "            diffuse: \"#ffffffff\"\n"
        "            intensity: [1, 1, 1]\n"
        "            enabled: 0\n"
        "            attenuation: [0, 0, 0]\n"
        "            children:\n"
        "              - class: MeshToScene\n"
        "                children:\n"
        "                  - {class: Cube, segments: [2, 2, 2], size: [1.6, 1.6, 1.6]}\n"));
    const auto picture = drawShowScene(show);
    // Black also differs from the background of 16, 32, 64, so this shows that the cube was drawn
    // and not skipped.
    EXPECT_EQ(pixel(picture, 64, 64), (std::array<int, 4>{0, 0, 0, 255}));
}

// The probe looks at the GL lights from inside the traversal, since they are switched off again
// before drawShowScene returns.
TEST_F(SceneTraversalTest, LightsTakeGlLightsInTraversalOrder) {
    auto show = loadShowSource(cameraShow(kTwoLights));
    // The starting values are ones the checks below reject, so a probe that is never called in the
    // final pass fails the test.
    int32_t countInFinalPass = -1;
    bool light0 = false, light1 = false, light2 = true;
    float diffuse0[4] = {}, diffuse1[4] = {};
    testing::ProbeScene probe([&](const SceneRenderContext& ctx) {
        // The probe is drawn in the other passes as well; only in the final one are both lights
        // sure to have been set up and counted.
        if (ctx.pass != kFinalPass) return;
        countInFinalPass = ctx.lightCount;
        light0 = gl.IsEnabled(GL_LIGHT0);
        light1 = gl.IsEnabled(GL_LIGHT1);
        light2 = gl.IsEnabled(GL_LIGHT2);
        gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
        gl.GetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    });
    // Input 0 of the camera is the SceneAdd at the root of kTwoLights. Connecting appends the
    // probe behind the two lights and the torus.
    show.node("camera")->input(0)->connect(&probe);  // the SceneAdd draws it last
    const auto picture = drawShowScene(show);
    EXPECT_EQ(countInFinalPass, 2);
    EXPECT_TRUE(light0 && light1);
    EXPECT_FALSE(light2);
    // Red in GL_LIGHT0 and green in GL_LIGHT1 follow the order of the children in the YAML.
    EXPECT_EQ(diffuse0[0], 1.0f) << "the red light came first";
    EXPECT_EQ(diffuse1[1], 1.0f);
    EXPECT_FALSE(gl.IsEnabled(GL_LIGHT0)) << "the traversal turns its lights off again";
    testing::expectMatchesGolden(picture, "scene_two_lights", 2);
}

// Each component of the intensity scales one whole colour, not one channel: 0.5 goes to ambient, 2
// to diffuse and 0.25 to specular.
TEST_F(SceneTraversalTest, LightColoursScaleByIntensityButNotTheirAlpha) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - {class: PointLight, name: light, ambient: \"#ff800040\", diffuse: \"#00ff00ff\","
        " specular: \"#ffffff80\", intensity: [0.5, 2, 0.25], attenuation: [1, 0.5, 0.25],"
        " enabled: 1}\n");
    // The light is drawn alone with a hand-made context, so neither a camera nor a traversal takes
    // part, and the count starts from this fresh context.
    SceneRenderContext ctx;
    ctx.pass = kSetupPass;
    gl.PushAttrib(0xFFFFF);
    asScene(show.node("light"))->draw(ctx);
    // The light's values have to be read before PopAttrib, which puts the earlier lighting state
    // back.
    float ambient[4], diffuse[4], specular[4], attenuation[3];
    gl.GetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl.GetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    gl.GetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &attenuation[0]);
    gl.GetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &attenuation[1]);
    gl.GetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &attenuation[2]);
    // Read here for the same reason: PopAttrib restores the enable flags too.
    const bool lighting = gl.IsEnabled(GL_LIGHTING);
    gl.PopAttrib();
    EXPECT_TRUE(lighting);
    EXPECT_EQ(ctx.lightCount, 1);
    EXPECT_NEAR(ambient[0], 0.5f, 1e-6);
    // This tells the two ways of scaling apart. Green 0x80 is 128 / 255, and times the ambient
    // factor 0.5 it is about 0.251; scaling by channel would take the 2 and give about 1.004.
    EXPECT_NEAR(ambient[1], 128.0f / 255.0f * 0.5f, 1e-6);
    EXPECT_NEAR(ambient[3], 64.0f / 255.0f, 1e-6) << "alpha is not scaled";
    // Full green times 2 stays 2: the scaled colour is not clamped to 1 on its way into the light.
    EXPECT_NEAR(diffuse[1], 2.0f, 1e-6);
    EXPECT_NEAR(specular[2], 0.25f, 1e-6);
    EXPECT_NEAR(specular[3], 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(attenuation[0], 1.0f);
    EXPECT_EQ(attenuation[1], 0.5f);
    EXPECT_EQ(attenuation[2], 0.25f);
}

// ctx.lightCount can exceed the number of GL lights, so code that uses it as an index or a loop
// bound has to limit it to eight first.
TEST_F(SceneTraversalTest, NinthEnabledLightIsIgnoredButCounted) {
    // Nine copies of one light: eight GL lights, and the shadow pass looks at eight records.
    auto show = loadShowSource(cameraShow(
        "          - class: SceneAdd\n"
        "            name: group\n"
        "            children:\n"
        "              - class: SceneMultiply\n"
        "                count: 9\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - {class: PointLight, diffuse: \"#ffffffff\", intensity: [1, 1, 1],"
        " attenuation: [1, 0, 0], enabled: 1}\n"));
    int32_t count = 0, enabled = 0;
    testing::ProbeScene probe([&](const SceneRenderContext& ctx) {
        if (ctx.pass != kFinalPass) return;
        count = ctx.lightCount;
        // Summed over GL_LIGHT0 to GL_LIGHT7, the eight lights that GL guarantees, so the sum
        // cannot pass 8 whatever the count says.
        for (GLenum l = GL_LIGHT0; l <= GL_LIGHT7; ++l) enabled += gl.IsEnabled(l) ? 1 : 0;
    });
    // Appended after the SceneMultiply, so within a pass the probe comes after all nine copies of
    // the light.
    show.node("group")->connect(&probe);
    drawShowScene(show);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(enabled, 8);
}

// Every kind of node of the structure and state families, under one camera.
const std::string kEveryStateNode =
    "          - class: Fog\n"
    "            fogMode: 9729\n"  // GL_LINEAR
    "            fogColor: \"#808080ff\"\n"
    "            fogStart: 3\n"
    "            fogEnd: 8\n"
    "            density: 0\n"
    "            children:\n"
    "              - class: PointLight\n"
    "                diffuse: \"#ffffffff\"\n"
    "                intensity: [1, 1, 1]\n"
    "                attenuation: [1, 0, 0]\n"
    "                enabled: 1\n"
    "                children:\n"
    "                  - class: Material\n"
    "                    diffuse: \"#c0c0c0ff\"\n"
    "                    emission: \"#202020ff\"\n"
    "                    shininess: 20\n"
    "                    colorMaterial: 1\n"
    "                    blend: 1\n"
    "                    blendSrcRgb: 770\n"  // GL_SRC_ALPHA
    "                    blendSrcAlpha: 1\n"
    "                    blendDstRgb: 771\n"  // GL_ONE_MINUS_SRC_ALPHA
    "                    blendDstAlpha: 0\n"
    "                    children:\n"
    "                      - class: DrawStyle\n"
    "                        faces: 1\n"
    "                        polygonMode: 1\n"
    "                        alphaTest: 1\n"
    "                        alphaFunc: 519\n"  // GL_ALWAYS
    "                        lineWidth: 2\n"
    "                        children:\n"
    "                          - class: ZBuffer\n"
    "                            depthMode: 1\n"
    "                            depthFunc: 515\n"  // GL_LEQUAL
    "                            children:\n"
    "                              - class: SetTexture\n"
    "                                name: texture\n"
    "                                textureUnit: 1\n"
    "                                uvSet: 1\n"
    "                                wrapS: 10497\n"  // GL_REPEAT
    "                                wrapT: 10497\n"
    "                                children:\n"
    "                                  - class: SceneTransformUV\n"
    "                                    textureUnit: -1\n"
    "                                    scale: [2, 2, 1]\n"
    "                                    children:\n"
    "                                      - class: SceneMultiply\n"
    "                                        count: 2\n"
    "                                        translation: [0.5, 0, 0]\n"
    "                                        scale: [1, 1, 1]\n"
    "                                        children:\n"
    "                                          - class: SceneTransform\n"
    "                                            rotation: [0.3, 0.2, 0.1]\n"
    "                                            scale: [1, 1, 1]\n"
    "                                            children:\n"
    "                                              - class: MeshToScene\n"
    "                                                billboard: 1\n"
    "                                                children:\n"
    "                                                  - {class: Cube, segments: [2, 2, 2],"
    " size: [1, 1, 1]}\n";

TEST_F(SceneTraversalTest, LeavesTheGlStateAsItFoundIt) {
    // The chain nests one node inside the next, so each node's state has to be undone in the
    // reverse order, with the states of its ancestors still in place.
    auto show = loadShowSource(cameraShow(kEveryStateNode));
    testing::FixedTexture texture;
    show.node("texture")->connect(&texture);

    // A state unlike the defaults, so that a reset to defaults would show too.
    const char* const fragment[] = {"void main(){gl_FragColor = vec4(1.0);}"};
    // Built from a fragment shader alone. It stands for a program the caller had in use, so that a
    // scene which ends with UseProgram(0) is noticed.
    ShaderProgram program;
    program.build({}, fragment, {}, "Test");
    program.use();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-2, 2, -2, 2, -1, 1);
    // The texture matrix belongs to the active unit. This scale is loaded before unit 1 is made
    // active further down, and the clean-up has to select the units in the matching order.
    gl.MatrixMode(GL_TEXTURE);
    gl.LoadIdentity();
    gl.Scalef(3, 3, 3);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Translatef(0.25f, 0, 0);
    // Unit 1 is also the one the SetTexture node works on, so a scene that always goes back to
    // unit 0 would show in the snapshot.
    gl.ActiveTexture(GL_TEXTURE1);
    gl.ClientActiveTexture(GL_TEXTURE1);
    gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_COLOR, GL_ONE);
    gl.DepthFunc(GL_GREATER);
    gl.Enable(GL_DEPTH_TEST);
    gl.ClearColor(0.5f, 0.25f, 0, 1);

    // Has to come after the last of the settings above and right before the draw, so that only
    // what the scene does can differ.
    const testing::GlState before = testing::snapshotGlState();
    asRender(show.node("render"))->draw();
    testing::expectSameState(before, testing::snapshotGlState());
    // The snapshot compares values, while this catches calls GL refused, such as a pop from an
    // empty stack, that might leave every value as it was.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The program is taken out of use first, because GL only marks a program for deletion while it
    // is still current.
    gl.UseProgram(0);
    program.destroy();
    // Back to unit 0 before the texture matrix is reset, since the scale of 3 was loaded there and
    // LoadIdentity acts on the active unit only.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.ClientActiveTexture(GL_TEXTURE0);
    gl.MatrixMode(GL_TEXTURE);
    gl.LoadIdentity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.DepthFunc(GL_LESS);
    gl.Disable(GL_DEPTH_TEST);
    gl.BlendFunc(GL_ONE, GL_ZERO);
}

// These nodes use shader programs and more than one texture unit, so the current program and the
// state of each unit are what they are most likely to leave changed.
TEST_F(SceneTraversalTest, ProgramNodesLeaveTheGlStateAsTheyFoundIt) {
    auto show = loadShowSource(cameraShow(
        "          - class: SceneAdd\n"
        "            children:\n"
        "              - {class: PointLight, diffuse: \"#ffffffff\", intensity: [1, 1, 1],"
        " attenuation: [1, 0, 0], enabled: 1}\n"
        "              - class: SceneNormalMapper\n"
        "                name: mapper\n"
        "                parallaxScale: 0.05\n"
        "                children:\n"
        "                  - class: MeshToScene\n"
        "                    children:\n"
        "                      - class: MeshCalcTBNSpace\n"
        "                        children:\n"
        "                          - {class: Cube, segments: [2, 2, 2], size: [1, 1, 1]}\n"
        "              - class: SceneWireDeform\n"
        "                name: deform\n"
        "                mapAxis: [0, 1, 0]\n"
        "                upAxis: [0, 0, 1]\n"
        "                uLength: 1\n"
        "                resolution: 8\n"
        "                splineValueRange: [0, 1]\n"
        "                scale: 1\n"
        "                useGlossMap: 1\n"
        "                tangentDelta: 0\n"
        "                children:\n"
        "                  - class: MeshToScene\n"
        "                    children:\n"
        "                      - {class: Cube, segments: [2, 5, 2], size: [0.2, 1, 0.2]}\n"
        "              - {class: SceneDustParticles, name: dust, particleCount: 50, gridSize: 8,"
        " sizeRange: [0.1, 0.2], textureCells: [2, 2], focusRange: 1}\n"));
    testing::FixedTexture texture;
    // A parabola in the xy plane: the parameter 0.5 gives the point (0.5, 0.25, 0).
    testing::FunctionSpline path([](float t) { return Vec3{t, t * t, 0}; });
    // The same texture is connected twice, once as the base and once as the normal map. The order
    // matters, as the mesh from the YAML is already the first input.
    show.node("mapper")->connect(&texture);
    show.node("mapper")->connect(&texture);
    show.node("deform")->connect(&path);
    show.node("dust")->connect(&texture);
    // All three were loaded without the inputs connected just above, so they have to be processed
    // again or they would have nothing to draw with.
    for (const char* name : {"mapper", "deform", "dust"}) show.node(name)->invalidate();

    // Neither the unit nor the matrix mode is the default, so a node that resets them to unit 0 or
    // to GL_MODELVIEW shows up as a difference.
    gl.ActiveTexture(GL_TEXTURE1);
    gl.MatrixMode(GL_TEXTURE);
    const testing::GlState before = testing::snapshotGlState();
    asRender(show.node("render"))->draw();
    testing::expectSameState(before, testing::snapshotGlState());
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl.ActiveTexture(GL_TEXTURE0);
    gl.MatrixMode(GL_MODELVIEW);
}

TEST_F(SceneTraversalTest, NestingDeeperThanGlStacksDrawsWithoutOverflowing) {
    // Forty Materials in a chain: the attribute stack holds 16. The deep ones draw their
    // subtree without their own state rather than popping state that is not theirs.
    std::string yaml = "nodes:\n  - class: SceneToRender\n    name: render\n    children:\n";
    // Six columns is where the list items below the render node's "children:" begin.
    std::string indent = "      ";
    for (int i = 0; i < 40; ++i) {
        // Even levels are SceneTransforms and odd ones Materials, twenty of each, so the Materials
        // alone outnumber the sixteen levels of the attribute stack while the transforms load the
        // matrix stack.
        yaml += indent + "- class: " + (i % 2 ? "Material" : "SceneTransform") + "\n" + indent +
                (i % 2 ? "  diffuse: \"#00000000\"\n" + indent + "  blendSrcRgb: 0\n" + indent +
                             "  blendSrcAlpha: 0\n" + indent + "  blendDstRgb: 0\n" + indent +
                             "  blendDstAlpha: 0\n"
                       : "  scale: [0, 0, 0]\n") +
                indent + "  children:\n";
        // The next item sits four columns deeper than this one: two for this node's keys and two
        // more for the list below "children:".
        indent += "    ";
    }
    // The innermost node is an empty SceneAdd, which ends the chain without drawing, so only the
    // pushes and pops of the levels above are under test.
    yaml += indent + "- {class: SceneAdd}\n";
    auto show = loadShowSource(yaml);
    const testing::GlState before = testing::snapshotGlState();
    asRender(show.node("render"))->draw();
    // The snapshot includes the depths of the attribute and matrix stacks, so a push without its
    // pop is found even where the values on top agree.
    testing::expectSameState(before, testing::snapshotGlState());
    // GL reports a push onto a full stack as GL_STACK_OVERFLOW and a pop from an empty one as
    // GL_STACK_UNDERFLOW.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The leaf is drawn directly, once per pass, to see which passes reach glDrawArrays.
TEST_F(SceneTraversalTest, SetupPassSendsNoVertices) {
    testing::FixedMesh mesh;
    mesh.mesh().vertices.resize(4);
    mesh.mesh().quadCount = 1;
    MeshToScene leaf;
    leaf.connect(&mesh);
    testing::DrawArraysCounter counter;
    for (int32_t pass : {kSetupPass, kShadowPass, kFinalPass}) {
        // A new context for each pass, so no light count or draw budget carries over from the pass
        // before.
        SceneRenderContext ctx;
        ctx.pass = pass;
        leaf.draw(ctx);
    }
    // Asserted because the lines below index the first call. One quad has four vertices, so its
    // call has the mode GL_QUADS and the count 4.
    ASSERT_EQ(counter.calls.size(), 2u) << "one draw each in passes 1 and 2";
    EXPECT_EQ(counter.calls[0].mode, static_cast<GLenum>(GL_QUADS));
    EXPECT_EQ(counter.calls[0].count, 4);
}

// The graph is small, 40 nodes and a leaf, but the number of paths through it doubles at each
// level. The budget in the context has to be shared by the whole walk, since a limit on depth or
// on nodes would not stop it.
TEST_F(SceneTraversalTest, DrawBudgetEndsExponentialSceneGraphs) {
    // Every SceneAdd names the one below it twice: 2^40 leaf draws without a budget.
    testing::FixedMesh mesh;
    mesh.mesh().vertices.resize(3);
    mesh.mesh().triangleCount = 1;
    MeshToScene leaf;
    leaf.connect(&mesh);
    // Declared after the leaf and the mesh, so the chain is destroyed before the operators it
    // points to.
    std::vector<std::unique_ptr<SceneAdd>> chain;
    Operator* below = &leaf;
    for (int i = 0; i < 40; ++i) {
        chain.push_back(std::make_unique<SceneAdd>());
        chain.back()->connect(below);
        chain.back()->connect(below);
        // Points at the SceneAdd itself, which stays put when the vector grows; only the
        // unique_ptr moves.
        below = chain.back().get();
    }
    testing::DrawArraysCounter counter;
    SceneRenderContext ctx;
    ctx.drawsLeft = 1000;
    chain.back()->draw(ctx);
    // Up to 1000 calls may get through, and more than 100 must, so that a budget which cuts off
    // nearly all of the drawing fails as well.
    EXPECT_LE(counter.calls.size(), 1000u);
    EXPECT_GT(counter.calls.size(), 100u);
    // The budget is used up exactly and does not run below zero, although many branches are still
    // waiting when it ends.
    EXPECT_EQ(ctx.drawsLeft, 0);

    // A whole traversal of it ends too: three passes of the full budget.
    const auto start = std::chrono::steady_clock::now();
    // It is given no context, so the 1000 set above does not apply and the traversal runs on its
    // own budget.
    drawSceneTraversal(*chain.back());
    // A generous limit, still far from what the full walk would need: 2^40 is about 1.1e12 leaf
    // draws, or some 18 minutes at a billion a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(SceneTraversalTest, ShadowPassDrawsIntoTheLightsTargetAndKeepsTheCurrentOne) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - {class: RenderTarget, name: shadow, mode: 1, width: 32, height: 32, clearFlags: 3}\n"
        "  - {class: RenderTarget, name: screen, mode: 1, width: 64, height: 64, clearFlags: 3,"
        " clearColor: \"#ff0000ff\"}\n"
        "  - class: MeshToScene\n"
        "    name: scene\n"
        "    children:\n"
        "      - {class: Plane, segments: [2, 2], size: [4, 4]}\n");
    // The casts are unchecked and rely on both nodes being of class RenderTarget in the YAML
    // above.
    auto* shadow = static_cast<RenderTarget*>(show.node("shadow"));
    auto* screen = static_cast<RenderTarget*>(show.node("screen"));
    screen->draw();  // current and cleared to red

    // No set-up pass runs here, so the light's record is filled in by hand with what the shadow
    // pass needs: the flag and the target.
    SceneRenderContext ctx;
    ctx.pass = kShadowPass;
    ctx.lights[0].shadowEnabled = true;
    ctx.lights[0].shadowTarget = shadow;
    gl.PushAttrib(0xFFFFF);
    // A spot 5 units in front of the plane, looking at it.
    const float position[4] = {0, 0, 5, 1}, direction[4] = {0, 0, -1, 0};
    // GL transforms a light's position and direction by the modelview matrix current at the call.
    // With the identity loaded, the values below are stored as they stand.
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Lightfv(GL_LIGHT0, GL_POSITION, position);
    gl.Lightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    // The cutoff is half the opening. At 5 units the cone's radius is 5 * tan(30) = 2.89, just
    // beyond the plane's corners at 2.83, so the whole plane lies inside it.
    gl.Lightf(GL_LIGHT0, GL_SPOT_CUTOFF, 30);
    gl.Enable(GL_LIGHT0);
    gl.Enable(GL_DEPTH_TEST);  // depth is written only while tested
    asScene(show.node("scene"))->drawShadowPass(ctx, 0);
    gl.PopAttrib();

    // Checked apart from GL: the drawing context must name the screen target again, or later draws
    // would restore the wrong one.
    EXPECT_EQ(show.drawing->target.get(), screen);
    GLint viewport[4];
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    // Element 2 is the width: 64 is the screen target's, while the shadow target's would be 32.
    EXPECT_EQ(viewport[2], 64);
    const auto onScreen = testing::readPixels(64, 64);
    EXPECT_EQ(pixel(onScreen, 10, 10), (std::array<int, 4>{255, 0, 0, 255}))
        << "the current target is bound again, not cleared again";

    // GetTexImage writes the whole level, so this has to hold as many floats as the shadow target
    // has texels, 32 by 32.
    std::vector<float> depth(32 * 32);
    gl.BindTexture(GL_TEXTURE_2D, shadow->depthTexture());
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    // Row 16, column 16 is index 528, in the middle of the map where the spot points. GL clears
    // depth to 1 by default, so a smaller value means that something was drawn there.
    EXPECT_LT(depth[16 * 32 + 16], 1.0f) << "the plane is in the shadow map";
    EXPECT_NE(ctx.lights[0].lightProjection.m[0], 1.0f);
    // Its view looks from (0, 0, 5) down -z: the inverse was put back afterwards.
    EXPECT_EQ(ctx.cameraToWorld.m[14], 0.0f);
}

// The scene classes are made by the drawing side's factory, so the CPU schema test cannot see
// them; the same check runs here.
TEST(SceneSchema, EveryClassConsumesItsRecordAndHasTheListedParameters) {
    // Has to come before the createOperator calls below, which would otherwise find no drawing
    // family for these ids.
    registerDrawingFamilies();
    for (const ClassSchema& c : allClasses()) {
        // SceneToRender is let through besides the scene family because it joins the two sides. It
        // is a render class, hence the separate table for it below.
        if (c.family != Family::Scene && c.typeId != type_id::SceneToRender) continue;
        auto made = c.typeId == type_id::SceneToRender ? createFromTable(renderClasses(), c.typeId)
                                                       : createFromTable(sceneClasses(), c.typeId);
        SCOPED_TRACE(c.name);
        // Asserted because the next lines dereference it; a class missing from its table ends the
        // test here, with its name in the trace.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), c.typeId);
        // Goes through the general factory, not the tables used above: an unregistered id would
        // come back as a placeholder and not as a null pointer.
        EXPECT_EQ(dynamic_cast<PlaceholderOperator*>(createOperator(c.typeId).get()), nullptr)
            << "the registered family makes it";
        // Reading a record changes the operator's parameters, so the parameter check after it gets
        // a newly made operator, which lives until that call has returned.
        testing::expectConsumesRecord(*made, c, testing::RecordMode::Mixed);
        testing::expectSchemaParameters(
            *(c.typeId == type_id::SceneToRender ? createFromTable(renderClasses(), c.typeId)
                                                 : createFromTable(sceneClasses(), c.typeId)),
            c);
    }
}

}  // namespace
}  // namespace qf
