// Post effects on a headless context: their pictures against goldens and plain expectations,
// the holding protocol of their pooled textures, and streams that wire them wrongly.

#include <gtest/gtest.h>

#include <chrono>

#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"
#include "core/stream_reader.h"
#include "render/render_fixtures.h"
#include "render/render_texture.h"
#include "render/render_texture_fifo.h"
#include "render/render_visit.h"
#include "render/shader_program.h"
#include "scene/drawing_families.h"
#include "support/schema_records.h"

namespace qf {
namespace {

using namespace testing;

// The render classes are made by the drawing side's factory, so the CPU schema test cannot see
// them; the same check runs here. (SceneToRender is checked with the scene family.)
TEST(RenderSchema, EveryClassConsumesItsRecordAndHasTheListedParameters) {
    registerDrawingFamilies();
    for (const ClassSchema& c : allClasses()) {
        if (c.family != Family::Render || c.typeId == type_id::SceneToRender) continue;
        SCOPED_TRACE(c.name);
        auto made = createFromTable(renderClasses(), c.typeId);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), c.typeId);
        EXPECT_EQ(dynamic_cast<PlaceholderOperator*>(createOperator(c.typeId).get()), nullptr)
            << "the registered family makes it";
        expectConsumesRecord(*made, c, RecordMode::Mixed);
        expectSchemaParameters(*createFromTable(renderClasses(), c.typeId), c);
    }
}

using PostEffectTest = GlTest;

// One effect named "fx" over one input, as a show.
std::string effectOver(const std::string& effect, const std::string& input) {
    return "nodes:\n  - {name: fx, " + effect + ", children: [" + input + "]}\n";
}

constexpr const char* kIdentityMixer =
    "class: ChannelMixer, mulR: [1, 0, 0, 0], mulG: [0, 1, 0, 0], mulB: [0, 0, 1, 0], "
    "mulA: [0, 0, 0, 1], add: [0, 0, 0, 0]";

TEST_F(PostEffectTest, FlatInputsGiveTheExpectedFlatPictures) {
    struct Case {
        const char* effect;
        std::array<int, 4> expected;
        const char* golden;  // or null
    };
    const Case cases[] = {
        // Both blurs keep the total weight 1: a flat colour stays, alpha included for fxPS2Blur.
        {"class: fxPS2Blur, glowFactor: 1, texelCount: 32",
         {200, 100, 50, 160},
         "render_ps2_blur_flat"},
        {"class: RenderRadialBlur, glowFactor: 1, texelCount: 32, center: [0.5, 0.5], scale: 1",
         {200, 100, 50, 255},
         "render_radial_blur_flat"},
        // The factor applies in both passes.
        {"class: fxPS2Blur, glowFactor: 0.5, texelCount: 32", {50, 25, 12, 40}, nullptr},
        {"class: fxDetectEdgesSobel, intens: 1, rx: 1", {0, 0, 0, 255}, "render_sobel_flat"},
        {kIdentityMixer, {200, 100, 50, 160}, "render_channel_mixer_flat"},
        // Red and blue swapped, alpha from the offset.
        {"class: ChannelMixer, mulR: [0, 0, 1, 0], mulG: [0, 1, 0, 0], mulB: [1, 0, 0, 0], "
         "mulA: [0, 0, 0, 0], add: [0, 0, 0, 1]",
         {50, 100, 200, 255},
         nullptr},
    };
    const int failuresBefore = ShaderProgram::reportedFailures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        auto show = loadShowSource(effectOver(c.effect, flatPicture("in", 32, 32, "#c86432a0")));
        RenderOperator* fx = renderNode(show, "fx");
        fx->process();
        const Picture picture = pictureOf(fx);
        ASSERT_EQ(picture.width, 32);
        expectFlat(picture, c.expected, 1);
        if (c.golden) expectMatchesGolden(picture, c.golden, 1);
    }
    EXPECT_EQ(ShaderProgram::reportedFailures(), failuresBefore) << "every program compiles";
}

TEST_F(PostEffectTest, ChannelMixerIdentityCopiesItsInput) {
    auto show = loadShowSource(effectOver(kIdentityMixer, structuredPicture("in")));
    RenderOperator* fx = renderNode(show, "fx");
    fx->process();
    const Picture picture = pictureOf(fx);
    EXPECT_EQ(picture.rgba, pictureOf(renderNode(show, "in")).rgba);
    expectMatchesGolden(picture, "render_channel_mixer_identity", 0);
}

TEST_F(PostEffectTest, StructuredPicturesMatchTheirGoldens) {
    struct Case {
        const char* effect;
        const char* golden;
    };
    const Case cases[] = {
        {"class: fxPS2Blur, glowFactor: 1, texelCount: 32", "render_ps2_blur"},
        {"class: RenderRadialBlur, glowFactor: 1.2, texelCount: 32, center: [0.5, 0.5], "
         "scale: 3, bias: 0.2",
         "render_radial_blur"},
        {"class: fxDetectEdgesSobel, intens: 0.5, rx: 3.125", "render_sobel_edges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        auto show = loadShowSource(effectOver(c.effect, structuredPicture("in")));
        RenderOperator* fx = renderNode(show, "fx");
        fx->process();
        expectMatchesGolden(pictureOf(fx), c.golden, 2);
    }
}

TEST_F(PostEffectTest, BlursWithoutAStepReadThePixelItself) {
    // The radial blur at its centre point has dir 0; a texel count of 0 gives step 0 everywhere.
    struct Case {
        const char* effect;
        int x0, y0, x1, y1;  // region compared, top-down rows
    };
    const Case cases[] = {
        {"class: RenderRadialBlur, glowFactor: 1, texelCount: 32, center: [0.515625, 0.484375], "
         "scale: 4",
         16, 16, 17, 17},
        {"class: RenderRadialBlur, glowFactor: 1, texelCount: 0, center: [0.2, 0.3], scale: 4", 0,
         0, 32, 32},
        {"class: fxPS2Blur, glowFactor: 1, texelCount: 0", 0, 0, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        auto show = loadShowSource(effectOver(c.effect, structuredPicture("in")));
        RenderOperator* fx = renderNode(show, "fx");
        fx->process();
        const Picture out = pictureOf(fx), in = pictureOf(renderNode(show, "in"));
        for (int y = c.y0; y < c.y1; ++y) {
            for (int x = c.x0; x < c.x1; ++x) {
                const auto o = pixelAt(out, x, y), i = pixelAt(in, x, y);
                for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(o[ch], i[ch], 1) << x << "," << y;
            }
        }
    }
}

// Draws red into the bound target with its depth in bands along x, 16 pixels wide, at eye
// distances 10 (in focus), 12 (half a range off), 14 (a range off), 30 (far beyond) and 6 (a
// range in front), for clip planes 1 and 100.
void drawDepthBands() {
    const float distances[] = {10, 12, 14, 30, 6};
    const float near = 1, far = 100, w = far / (far - near);
    gl.PushAttrib(0xFFFFF);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_ALWAYS);
    gl.Color4f(1, 0, 0, 1);
    gl.Begin(GL_QUADS);
    for (int band = 0; band < 5; ++band) {
        const float depth = w * (1 - near / distances[band]);  // window depth of that distance
        const float z = 2 * depth - 1, x0 = -1 + band * 0.4f, x1 = x0 + 0.4f;
        gl.Vertex3f(x0, -1, z);
        gl.Vertex3f(x1, -1, z);
        gl.Vertex3f(x1, 1, z);
        gl.Vertex3f(x0, 1, z);
    }
    gl.End();
    gl.PopAttrib();
}

// A sharp red picture with its depth in bands and a blurred picture of flat blue: the output
// shows how far each band is from the focus. The sharp target must get a texture with depth
// also when a blur of its size, precalculated as every root is, left one without depth free
// in the pool before the target is first drawn. A merge into the target as the sharp picture
// hands on the target's depth (the target clears only its colour here, keeping the bands).
TEST_F(PostEffectTest, DepthOfFieldBlendsByDistanceFromTheFocus) {
    const auto dofOver = [](const std::string& sharp) {
        return "  - name: fx\n"
               "    class: DepthOfField\n"
               "    focusDistance: 10\n"
               "    focusRange: 4\n"
               "    clipPlanes: [1, 100]\n"
               "    children:\n"
               "      - " +
               sharp + "\n      - " + flatPicture("blurred", 80, 16, "#0000ffff") + "\n";
    };
    const std::string target =
        "{class: RenderTarget, name: sharp, mode: 1, width: 80, height: 16, clearFlags: 3, "
        "clearColor: \"#ff0000ff\"}";
    const std::string merge =
        "{class: RenderMerge, children: [{class: RenderTarget, name: sharp, mode: 1, width: 80, "
        "height: 16, clearFlags: 1, clearColor: \"#ff0000ff\"}, " +
        flatPicture("", 80, 16, "#00000000") + "]}";
    const std::string blurOfItsSize =
        "  - {class: fxPS2Blur, glowFactor: 1, texelCount: 8, children: [" +
        flatPicture("", 80, 16, "#ffffffff") + "]}\n";
    const std::string sources[] = {"nodes:\n" + dofOver(target),
                                   "nodes:\n" + dofOver(target) + blurOfItsSize,
                                   "nodes:\n" + dofOver(merge)};
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        auto show = loadShowSource(source);
        auto* sharp = static_cast<RenderTarget*>(show.node("sharp"));
        sharp->draw();
        EXPECT_TRUE(sharp->renderTexture()->hasDepth());
        drawDepthBands();
        show.drawing->target.set(nullptr);

        RenderOperator* fx = renderNode(show, "fx");
        fx->process();
        const Picture picture = pictureOf(fx);
        ASSERT_EQ(picture.width, 80);
        const std::array<int, 4> expected[] = {{255, 0, 0, 255},
                                               {128, 0, 127, 255},
                                               {0, 0, 255, 255},
                                               {0, 0, 255, 255},
                                               {0, 0, 255, 255}};
        for (int band = 0; band < 5; ++band) {
            const auto px = pixelAt(picture, band * 16 + 8, 8);
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(px[c], expected[band][c], 2) << "band " << band;
        }
        expectMatchesGolden(picture, "render_depth_of_field", 2);
    }
}

TEST_F(PostEffectTest, ResizeSetsTheSizeOfTheEffectsAfterIt) {
    auto show = loadShowSource(
        "nodes:\n  - {name: mixer, " + std::string(kIdentityMixer) +
        ", children: [{class: fxResize, name: resize, width: 16, height: 8, children: [" +
        structuredPicture("in") + "]}]}\n");
    RenderOperator* resize = renderNode(show, "resize");
    RenderOperator* mixer = renderNode(show, "mixer");
    mixer->process();
    EXPECT_EQ(resize->outputSize(), (Vec2i{16, 8}));
    expectMatchesGolden(pictureOf(resize), "render_fx_resize", 0);
    RenderTexture* first = mixer->renderTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), (Vec2i{16, 8}));

    // A new size: both give their textures back and take ones of the new size.
    intParameter(resize, 0).setValue(24);
    intParameter(resize, 1).setValue(12);
    mixer->process();
    EXPECT_EQ(mixer->renderTexture()->size(), (Vec2i{24, 12}));
    EXPECT_EQ(resize->renderTexture()->size(), (Vec2i{24, 12}));
    EXPECT_FALSE(first->isHeld());
    const int32_t pooled = show.drawing->textures.textureCount();

    // Back to the first size: the free textures are taken again, nothing new is made.
    intParameter(resize, 0).setValue(16);
    intParameter(resize, 1).setValue(8);
    mixer->process();
    EXPECT_EQ(show.drawing->textures.textureCount(), pooled);
    EXPECT_TRUE(first->isHeld());

    // Sizes no texture can have leave both without output, and nothing breaks.
    for (Vec2i size : {Vec2i{0, 8}, Vec2i{-3, 5}, Vec2i{100000, 8}, Vec2i{16, 1 << 30}}) {
        intParameter(resize, 0).setValue(size.x);
        intParameter(resize, 1).setValue(size.y);
        mixer->process();
        EXPECT_EQ(mixer->texture(), 0u);
        EXPECT_EQ(resize->texture(), 0u);
    }
    EXPECT_FALSE(first->isHeld()) << "given back when the size became unusable";
}

TEST_F(PostEffectTest, BlurTemporaryTextureReturnsToThePoolEveryPass) {
    auto show = loadShowSource(effectOver("class: fxPS2Blur, glowFactor: 1, texelCount: 32",
                                          flatPicture("in", 32, 32, "#ffffffff")));
    RenderOperator* fx = renderNode(show, "fx");
    for (int pass = 0; pass < 3; ++pass) {
        fx->process();
        // The output and one free temporary: BitmapToRender holds no pooled texture.
        EXPECT_EQ(show.drawing->textures.textureCount(), 2);
        EXPECT_TRUE(fx->renderTexture()->isHeld());
    }
    PooledTexture free = show.drawing->textures.acquire({32, 32}, false);
    EXPECT_NE(free.get(), fx->renderTexture()) << "the temporary is free between passes";
}

TEST_F(PostEffectTest, EveryProcessRendersThePassAgain) {
    auto show = loadShowSource(
        effectOver(kIdentityMixer,
                   "{class: RenderTarget, name: in, mode: 1, width: 8, height: 8, clearFlags: 1, "
                   "clearColor: \"#ff0000ff\"}"));
    RenderOperator* fx = renderNode(show, "fx");
    fillTarget(show.node("in"));
    fx->process();
    expectFlat(pictureOf(fx), {255, 0, 0, 255});
    EXPECT_FALSE(fx->isDirty());
    // New content behind the graph's back: nothing is dirty, yet the next process shows it.
    RenderOperator* in = renderNode(show, "in");
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, in->renderTexture()->framebuffer());
    gl.ClearColor(0, 1, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    fx->process();
    expectFlat(pictureOf(fx), {0, 255, 0, 255});
}

TEST_F(PostEffectTest, WrongInputsLeaveNoOutputAndBreakNothing) {
    const char* effects[] = {
        kIdentityMixer,
        "class: DepthOfField, focusDistance: 1, focusRange: 1, clipPlanes: [1, 10]",
        "class: RenderRadialBlur, glowFactor: 1, texelCount: 8, center: [0, 0], scale: 0",
        "class: fxPS2Blur, glowFactor: 1, texelCount: 8",
        "class: fxDetectEdgesSobel, intens: 1, rx: 1",
        "class: fxResize, width: 8, height: 8",
    };
    const std::string picture = flatPicture("", 8, 8, "#ffffffff");
    const std::string inputs[] = {
        "",                                         // none
        picture + ", " + picture + ", " + picture,  // too many for every class
        "{class: Canvas, width: 8, height: 8}",     // a bitmap is no picture
        "{class: Canvas, width: 8, height: 8}, " + picture,
    };
    for (const char* effect : effects) {
        for (const std::string& input : inputs) {
            SCOPED_TRACE(std::string(effect) + " over [" + input + "]");
            auto show = loadShowSource(effectOver(effect, input));
            RenderOperator* fx = renderNode(show, "fx");
            fx->process();
            fx->draw();
            EXPECT_EQ(fx->texture(), 0u);
            EXPECT_EQ(show.drawing->textures.textureCount(), 0);
        }
    }
}

TEST_F(PostEffectTest, SharedPathsCannotMultiplyTheWorkWithoutBound) {
    // Twenty depth-of-field effects, each with both inputs on the one before: processing the
    // last visits the first along 2^20 paths. The visit bound cuts that short.
    std::string chain = flatPicture("fx0", 4, 4, "#ffffffff");
    std::string links = "crossLinks:\n";
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "fx" + std::to_string(i), before = "fx" + std::to_string(i - 1);
        chain = "{class: DepthOfField, name: " + name +
                ", focusDistance: 0, focusRange: 1, clipPlanes: [0, 0], children: [" + chain + "]}";
        links += "  - {consumer: " + name + ", producer: " + before + ", position: 1}\n";
    }
    const auto start = std::chrono::steady_clock::now();
    auto show = loadShowSource("nodes:\n  - " + chain + "\n" + links);  // precalculates fx20
    renderNode(show, "fx20")->process();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0);
    EXPECT_NE(renderNode(show, "fx1")->texture(), 0u) << "the first visits still run";
}

}  // namespace
}  // namespace qf
