// Bending along a spline on the GPU: pictures with and without a profile, the sampled data
// texture and when it is rebuilt, the gloss switch, and the set-up pass.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/scene_wire_deform.h"
#include "scene_test_support.h"

namespace qf {
namespace {

using testing::cameraShow;
using testing::drawShowScene;
using testing::FunctionSpline;
using testing::GlTest;
using testing::ImageTexture;
using testing::loadShowSource;
using testing::pixel;
using testing::ProbeScene;

// A half circle of radius 1.5 in the xy plane, t from 0 to 1.
Vec3 arc(float t) {
    const float a = static_cast<float>(std::numbers::pi) * t;
    // Starts at (1.5, -0.6) for t = 0, tops out at (0, 0.9) for t = 0.5 and ends at (-1.5, -0.6)
    // for t = 1, so the curve opens downwards around the vertical axis.
    return {1.5f * std::cos(a), 1.5f * std::sin(a) - 0.6f, 0.0f};
}

// A long box along y, lit, textured white, deformed by the node named "deform".
std::string bentBox() {
    // The tests look up two nodes by name: "texture" takes the image, "deform" takes the splines.
    // The deform node is loaded with the mesh as its single input, so a path must be connected
    // before drawing. The box has 41 segments along y, the mapAxis, because only vertices along
    // that axis can follow the curve.
    return cameraShow(
        "          - class: SceneAdd\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                translation: [1, 2, 4]\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - {class: PointLight, ambient: \"#303030ff\", diffuse: \"#ffffffff\","
        " specular: \"#ffffffff\", intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}\n"
        "              - class: Material\n"
        "                ambient: \"#404040ff\"\n"
        "                diffuse: \"#60b0f0ff\"\n"
        "                specular: \"#ffffffff\"\n"
        "                shininess: 30\n"
        "                blendSrcRgb: 0\n"
        "                blendSrcAlpha: 0\n"
        "                blendDstRgb: 0\n"
        "                blendDstAlpha: 0\n"
        "                children:\n"
        "                  - class: SetTexture\n"
        "                    name: texture\n"
        "                    wrapS: 10497\n"
        "                    wrapT: 10497\n"
        "                    children:\n"
        "                      - class: SceneWireDeform\n"
        "                        name: deform\n"
        "                        mapAxis: [0, 1, 0]\n"
        "                        upAxis: [0, 0, 1]\n"
        "                        uStart: 0.5\n"
        "                        uLength: 1\n"
        "                        resolution: 32\n"
        "                        splineValueRange: [0, 1]\n"
        "                        tangentDelta: 0.01\n"
        "                        scale: 1\n"
        "                        rotation: 30\n"
        "                        deltaRotation: 180\n"
        "                        children:\n"
        "                          - class: MeshToScene\n"
        "                            children:\n"
        "                              - {class: Cube, segments: [2, 41, 2],"
        " size: [0.25, 1.2, 0.25]}\n");
}

using SceneWireDeformTest = GlTest;

TEST_F(SceneWireDeformTest, BendsAlongThePathAndWidensByTheProfile) {
    ImageTexture white(1, 1, {255, 255, 255, 255});
    FunctionSpline path(arc);
    // Two swellings to three times the width, pinched at the ends and in the middle.
    FunctionSpline profile([](float t) {
        // Peaks at 2 for t = 0.25 and 0.75 and falls to 0 at t = 0, 0.5 and 1. Zero means no
        // widening: it is also what the data rows hold when no profile is connected.
        const float bulge =
            2.0f * std::fabs(std::sin(2.0f * static_cast<float>(std::numbers::pi) * t));
        return Vec3{bulge, bulge, 0.0f};
    });
    struct Case {
        bool withProfile;
        const char* golden;
    };
    for (Case c :
         {Case{false, "scene_wire_deform_path"}, Case{true, "scene_wire_deform_profile"}}) {
        SCOPED_TRACE(c.golden);
        // Loaded afresh for each case, so the inputs connected in one case do not pile up in the
        // next.
        auto show = loadShowSource(bentBox());
        show.node("texture")->connect(&white);
        Operator* deform = show.node("deform");
        // Order matters: path and profile are both FunctionSpline, and what tells them apart is
        // that the path is connected first.
        deform->connect(&path);
        if (c.withProfile) deform->connect(&profile);
        deform->invalidate();  // loaded with one input, it has prepared nothing yet
        // GL can hold several error flags and returns one per call, so this loops until none is
        // left. The check after drawing then reports only what the drawing raised.
        while (gl.GetError() != GL_NO_ERROR) {
        }
        const auto picture = drawShowScene(show);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The arc's top is bent over the centre; the straight box would leave it empty.
        EXPECT_NE(pixel(picture, 64, 40), (std::array<int, 4>{16, 32, 64, 255}));
        testing::expectMatchesGolden(picture, c.golden, 2);
    }
}

TEST_F(SceneWireDeformTest, SamplesPathTangentAndProfileIntoRows) {
    struct Case {
        int32_t resolution;
        Vec2 range;
        bool profile;
        int32_t rows;
    };
    // The requested resolution is clamped to between 2 and kMaxWireDeformRows: 1 and -7 both give
    // 2 rows, and 1 << 30 gives the maximum.
    const Case cases[] = {
        {2, {0, 1}, false, 2},       // the two ends only
        {5, {0.2f, 0.6f}, true, 5},  // evenly spaced over the range
        {1, {0, 1}, false, 2},       // fewer than two rows would divide by zero
        {-7, {0, 1}, false, 2},      {1 << 30, {0, 1}, false, kMaxWireDeformRows},
        {3, {0.3f, 0.3f}, false, 3},  // an empty range: every row the same sample
    };
    // A straight line whose x equals t: each row's position reveals the t it was sampled at, and
    // the tangent is (1, 2, 0) / sqrt(5) everywhere, whatever the tangent step.
    const auto path = [](float t) { return Vec3{t, 2 * t, 0}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        SceneWireDeform deform;
        attachShow(deform);
        deform.resolution().setValue(c.resolution);
        deform.splineValueRange().setComponents(c.range);
        deform.tangentDelta().setValue(0.5f);
        ProbeScene scene([](const SceneRenderContext&) {});
        FunctionSpline pathSpline(path);
        FunctionSpline profileSpline([](float t) { return Vec3{10 * t, 0, 0}; });
        deform.connect(&scene);
        deform.connect(&pathSpline);
        if (c.profile) deform.connect(&profileSpline);
        deform.process();
        ASSERT_EQ(deform.rows(), c.rows);
        const std::vector<float>& data = deform.data();
        // A row is twelve floats: the path position starts at 0, the unit tangent at 3 and the
        // profile at 6. This must hold before the loop below indexes into the data.
        ASSERT_EQ(data.size(), static_cast<size_t>(c.rows) * 12);
        EXPECT_NE(deform.dataTexture(), 0u);
        // Checks roughly eight rows spread over the table. With fewer than eight rows the division
        // gives 0, and without the max the loop would never advance.
        for (int32_t i = 0; i < c.rows; i += std::max(1, c.rows / 8)) {
            // Both ends of the range are sampled, hence rows - 1. For 5 rows over 0.2 to 0.6, row
            // 1 has t = 0.2 + 0.4 * 1 / 4 = 0.3, so it holds x = 0.3, y = 0.6 and profile 3.
            const float t = c.range.x + (c.range.y - c.range.x) * static_cast<float>(i) /
                                            static_cast<float>(c.rows - 1);
            const float* row = &data[static_cast<size_t>(i) * 12];
            EXPECT_FLOAT_EQ(row[0], t);
            EXPECT_FLOAT_EQ(row[1], 2 * t);
            EXPECT_NEAR(row[3], 1 / std::sqrt(5.0f), 1e-6) << "unit tangent";
            EXPECT_NEAR(row[4], 2 / std::sqrt(5.0f), 1e-6);
            EXPECT_FLOAT_EQ(row[6], c.profile ? 10 * t : 0.0f);
            EXPECT_EQ(row[9], 0.0f);
        }
    }
}

// Counts glTexImage2D uploads while alive.
class UploadCounter {
public:
    // Replaces the shared gl.TexImage2D pointer, so only one counter may be alive at a time: a
    // second would take the first one's hook as its forward target and call itself without end.
    UploadCounter() : saved_(gl.TexImage2D) {
        forward_ = saved_;
        count_ = &count;
        // A plain function pointer needs a lambda without captures, which is why the counter and
        // the real function are reached through static members. The call is still forwarded, so
        // the texture really is filled.
        gl.TexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                           GLint border, GLenum format, GLenum type, const void* data) {
            ++*count_;
            forward_(target, level, internal, w, h, border, format, type, data);
        };
    }
    ~UploadCounter() { gl.TexImage2D = saved_; }
    // count_ points into this very object, and a copy would put the saved function back a second
    // time.
    UploadCounter(const UploadCounter&) = delete;
    UploadCounter& operator=(const UploadCounter&) = delete;
    int count = 0;

private:
    decltype(gl.TexImage2D) saved_;
    static inline decltype(gl.TexImage2D) forward_ = nullptr;
    static inline int* count_ = nullptr;
};

TEST_F(SceneWireDeformTest, RebuildsItsDataOnlyWhenPathOrSamplingChange) {
    SceneWireDeform deform;
    attachShow(deform);
    deform.resolution().setValue(8);
    deform.splineValueRange().setComponents({0, 1});
    ProbeScene scene([](const SceneRenderContext&) {});
    FunctionSpline path(arc);
    deform.connect(&scene);
    deform.connect(&path);
    // The first build happens before any counter exists, so the cases count rebuilds only.
    deform.process();
    struct Case {
        const char* change;
        std::function<void()> apply;
        int uploads;
    };
    // The cases share one deform and their changes accumulate, so each must set a value different
    // from the current one. Rotation, scale and axes are not part of the sampled data and cost no
    // upload.
    const Case cases[] = {
        {"rotation", [&] { deform.rotation().setValue(45); }, 0},
        {"scale and axes",
         [&] {
             deform.scale().setValue(2);
             deform.upAxis().setComponents({1, 0, 0});
         },
         0},
        {"resolution", [&] { deform.resolution().setValue(9); }, 1},
        {"range",
         [&] {
             deform.splineValueRange().setComponents({0, 0.5f});
         },
         1},
        {"tangent step", [&] { deform.tangentDelta().setValue(0.1f); }, 1},
        {"path", [&] { path.invalidate(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        UploadCounter uploads;
        c.apply();
        // Holds for the cases with no upload too: the node has to be processed again, yet keeps
        // its texture.
        EXPECT_TRUE(deform.isDirty());
        deform.process();
        EXPECT_EQ(uploads.count, c.uploads);
    }
}

TEST_F(SceneWireDeformTest, GlossSwitchRebuildsTheProgram) {
    SceneWireDeform deform;
    attachShow(deform);
    ProbeScene scene([](const SceneRenderContext&) {});
    FunctionSpline path(arc);
    deform.connect(&scene);
    deform.connect(&path);
    deform.process();
    const GLuint plain = deform.program()->program();
    ASSERT_NE(plain, 0u);
    // The control: a change unrelated to the gloss switch must keep the same program.
    deform.rotation().setValue(10);
    deform.process();
    EXPECT_EQ(deform.program()->program(), plain);
    deform.useGlossMap().setValue(1);
    deform.process();
    EXPECT_NE(deform.program()->program(), plain);
    // GL returns -1 for a uniform the linked program does not use, so a valid location shows that
    // the gloss map is really read.
    EXPECT_NE(gl.GetUniformLocation(deform.program()->program(), "glossMap"), -1)
        << "built with GLOSS_MAP, the shader samples the gloss map";
}

TEST_F(SceneWireDeformTest, SetupPassDrawsTheSubtreeWithoutTheProgram) {
    SceneWireDeform deform;
    attachShow(deform);
    std::vector<std::pair<int32_t, GLint>> seen;
    ProbeScene scene([&](const SceneRenderContext& ctx) {
        GLint program = 0;
        // Asks GL itself which program is bound at the moment the subtree is drawn, rather than
        // trusting the node.
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        seen.emplace_back(ctx.pass, program);
    });
    FunctionSpline path(arc);
    deform.connect(&scene);
    deform.connect(&path);
    SceneRenderContext ctx;
    for (int32_t pass : {kSetupPass, kFinalPass}) {
        ctx.pass = pass;
        // Keeps fixed-function state set in one pass from leaking into the next. The current
        // program is not among the pushed attributes, so the check at the end still sees what draw
        // left bound.
        gl.PushAttrib(0xFFFFF);
        deform.draw(ctx);
        gl.PopAttrib();
    }
    ASSERT_EQ(seen.size(), 2u);
    // Program 0 means that no shader is bound.
    EXPECT_EQ(seen[0].second, 0);
    EXPECT_EQ(static_cast<GLuint>(seen[1].second), deform.program()->program());
    // Starts at -1 so that a query that wrote nothing could not pass for "no program bound".
    GLint program = -1;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

}  // namespace
}  // namespace qf
