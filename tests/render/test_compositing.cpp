// Compositing on a headless context: bitmaps uploaded as textures, layers drawn into targets,
// merges, and the texture FIFO with its extractor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bitmap/bitmap_operator.h"
#include "core/field_limits.h"
#include "core/vector_parameters.h"
#include "render/layer_2d.h"
#include "render/render_fixtures.h"
#include "render/render_texture.h"
#include "render/render_texture_fifo.h"

namespace qf {
namespace {

using namespace testing;

using CompositingTest = GlTest;

// [SECTION] BitmapToRender

TEST_F(CompositingTest, BitmapToRenderUploadsThePixelsTopRowOnTop) {
    // The source picture is the 32 x 32 structured pattern with a different colour in its corner,
    // so a flipped or shifted upload cannot pass as it could with a flat fill.
    auto show = loadShowSource("nodes:\n  - " + structuredPicture("picture") + "\n");
    RenderOperator* picture = renderNode(show, "picture");
    picture->process();
    EXPECT_EQ(picture->outputSize(), (Vec2i{32, 32}));
    EXPECT_FALSE(picture->isDirty());
    const Picture uploaded = pictureOf(picture);
    // The expected bytes are read from the operator's own bitmap input, which ties the texture to
    // its source rather than to a constant in the test.
    const PixelBuffer& pixels = asBitmap(picture->input(0))->readPixelBuffer();
    // Both sizes are asserted, not just expected, because the memcmp below runs over the length of
    // the uploaded picture and would read past a smaller bitmap.
    ASSERT_EQ(uploaded.width, pixels.width());
    ASSERT_EQ(uploaded.height, pixels.height());
    EXPECT_EQ(0, std::memcmp(uploaded.rgba.data(), pixels.data(), uploaded.rgba.size()));
    EXPECT_EQ(pixelAt(uploaded, 0, 0), (std::array<int, 4>{255, 32, 32, 255})) << "red on top";
    expectMatchesGolden(uploaded, "render_bitmap_to_render", 0);
}

// Covers the path of a change: a colour parameter of the bitmap operator is set, the picture above
// it turns dirty, and the next process() refills the texture it already has. Keeping the GL name
// matters to whoever has stored it.
TEST_F(CompositingTest, BitmapToRenderUploadsAgainWhenTheBitmapChanges) {
    auto show = loadShowSource("nodes:\n  - " + flatPicture("picture", 4, 2, "#102030ff") + "\n");
    RenderOperator* picture = renderNode(show, "picture");
    picture->process();
    const GLuint name = picture->texture();
    expectFlat(pictureOf(picture), {16, 32, 48, 255});
    // Goes down from the picture to its bitmap input and to that input's first parameter. The
    // picture itself is not touched, so its dirty flag can come only from below.
    auto& fill = *static_cast<ColorOperator*>(picture->input(0)->parameter(0));
    fill.setComponents(0xff00ff00u);  // opaque green
    EXPECT_TRUE(picture->isDirty());
    picture->process();
    EXPECT_EQ(picture->texture(), name) << "the same texture, new pixels";
    expectFlat(pictureOf(picture), {0, 255, 0, 255});
}

TEST_F(CompositingTest, BitmapToRenderWithoutABitmapHasNoTexture) {
    // Two ways to have no bitmap: no child at all, and a child that is a render operator rather
    // than a bitmap one.
    for (const char* children : {"[]", "[{class: RenderTarget, mode: 1, width: 4, height: 4}]"}) {
        SCOPED_TRACE(children);
        auto show = loadShowSource(
            "nodes:\n  - {class: BitmapToRender, name: picture, magFilter: 0, minFilter: 0, "
            "children: " +
            std::string(children) + "}\n");
        RenderOperator* picture = renderNode(show, "picture");
        picture->process();
        EXPECT_EQ(picture->texture(), 0u);
        EXPECT_EQ(picture->outputSize(), (Vec2i{0, 0}));
        EXPECT_TRUE(picture->isDirty()) << "stays dirty until it has a bitmap";
        // No expectation follows: drawing without a texture just has to return.
        picture->draw();
    }
}

// A 2 x 2 bitmap (red top-left texel, the others black) drawn into a single pixel samples it
// minified: one texel with a nearest filter, the mean with a linear one or the mipmap level.
TEST_F(CompositingTest, BitmapToRenderFilters) {
    constexpr int kLinearMipmapLinear = 0x2703;
    struct Case {
        int magFilter, mipmaps, minFilter;
        bool mean;
    };
    // In each row the filter that must be ignored asks for the opposite result. Without mipmaps
    // that is minFilter, with them it is magFilter, so reading the wrong one turns a mean into a
    // single texel or the reverse.
    const Case cases[] = {
        {kNearest, 0, kLinear, false},  // without mipmaps magFilter serves both
        {kLinear, 0, kNearest, true},
        {kNearest, 1, kLinearMipmapLinear, true},
        {kLinear, 1, kNearest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.magFilter) + " " + std::to_string(c.mipmaps) + " " +
                     std::to_string(c.minFilter));
        auto show = loadShowSource(
            "nodes:\n"
            "  - class: RenderMerge\n"
            "    name: merge\n"
            "    children:\n"
            "      - {class: RenderTarget, name: target, mode: 1, width: 1, height: 1,"
            " clearFlags: 1, clearColor: \"#00000000\"}\n"
            "      - {class: BitmapToRender, magFilter: " +
            std::to_string(c.magFilter) + ", mipmaps: " + std::to_string(c.mipmaps) +
            ", minFilter: " + std::to_string(c.minFilter) +
            ", children: [{class: Rect, size: [127, 127], color: \"#ff0000ff\","
            " children: [{class: Canvas, width: 2, height: 2, fill: \"#000000ff\"}]}]}\n");
        // The merge takes its first input as destination and draws the second into it; the result
        // is then read from the target node, not from the merge.
        renderNode(show, "merge")->draw();
        const auto px = pixelAt(pictureOf(renderNode(show, "target")), 0, 0);
        if (c.mean) {
            // One red texel of four gives 255 / 4 = 63.75, hence 64 with a little room for the
            // filter's rounding.
            EXPECT_NEAR(px[0], 64, 2);
        } else {
            // The single pixel's centre falls on the corner where the four texels meet, so
            // rounding decides which one a nearest filter takes. Pure red and black are both
            // right; a value between them means that texels were mixed.
            EXPECT_TRUE(px[0] == 0 || px[0] == 255) << px[0];
        }
        // The target was cleared to alpha 0, so 255 proves that the bitmap was drawn. A red of 0
        // alone would also be found in a target that nothing had touched.
        EXPECT_EQ(px[3], 255);
    }
}

// [SECTION] Layer2D

TEST(LayerRect, PlacesTheLayerInTargetUnits) {
    struct Case {
        Vec2i target, input;
        bool fitWidth;
        Vec2 scale, anchor, position;
        LayerRect expected;
    };
    // Edges are fractions of the target with y pointing up. A 32 x 32 input in 128 x 96 becomes 96
    // wide, leaving 16 on both sides: 16 / 128 = 0.125. In the anchored row the half-size layer
    // spans 0.3125 to 0.6875 about the centre, then moves left by half its width, 0.1875, to 0.125
    // to 0.5. In the row after it, y spans 0.375 to 0.625 and the position of -0.125 takes it to
    // 0.25 to 0.5.
    const Case cases[] = {
        // The whole target.
        {{128, 96}, {32, 32}, true, {1, 1}, {0, 0}, {0, 0}, {0, 0, 1, 1}},
        // The input's aspect: a centred square as high as the target.
        {{128, 96}, {32, 32}, false, {1, 1}, {0, 0}, {0, 0}, {0.125f, 0, 0.875f, 1}},
        // 97 pixels wide: the margin of 31 halves to 15 whole pixels.
        {{128, 96}, {97, 96}, false, {1, 1}, {0, 0}, {0, 0}, {15 / 128.0f, 0, 113 / 128.0f, 1}},
        // Anchored at its centre: moved left and down by half its own size.
        {{128, 96}, {32, 32}, false, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0.125f, 0, 0.5f, 0.5f}},
        {{128, 96},
         {32, 32},
         true,
         {0.5f, 0.25f},
         {0, 0},
         {0.25f, -0.125f},
         {0.5f, 0.25f, 1.0f, 0.5f}},
        // No picture size: an empty rectangle.
        {{128, 96}, {0, 0}, false, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        const LayerRect r = layerRect(c.target, c.input, c.fitWidth, c.scale, c.anchor, c.position);
        // Exact comparison works here because the expected edges are all multiples of 1 / 128,
        // which a float holds without rounding.
        EXPECT_EQ(r.x0, c.expected.x0);
        EXPECT_EQ(r.y0, c.expected.y0);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
    }
    // An input of height 0 has an infinite aspect, a scale may be huge: finite, no overflow.
    for (const auto& [input, scale] :
         {std::pair{Vec2i{32, 0}, Vec2{1, 1}}, std::pair{Vec2i{32, 32}, Vec2{1e30f, -1e30f}}}) {
        const LayerRect r = layerRect({128, 96}, input, false, scale, {0.5f, 0.5f}, {0, 0});
        EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.x1) && std::isfinite(r.y0));
    }
}

// Blending: source alpha over what is there, alpha accumulated.
constexpr const char* kOver =
    "srcRgbFactor: 770, dstRgbFactor: 771, srcAlphaFactor: 1, dstAlphaFactor: 771";

// A layer of the structured picture drawn by a merge into a 4:3 texture target.
std::string layerShow(const std::string& layer) {
    // The layer text is spliced between other fields, so it must be a comma-separated list without
    // a comma at its end. The target stands first because the merge draws into its first input,
    // and its grey, 0x30 = 48, is what the tests look for outside the layer.
    return "nodes:\n"
           "  - class: RenderMerge\n"
           "    name: merge\n"
           "    children:\n"
           "      - {class: RenderTarget, name: target, mode: 1, width: 128, height: 96,"
           " clearFlags: 3, clearColor: \"#303030ff\"}\n"
           "      - {class: Layer2D, name: layer, " +
           layer + ", children: [" + structuredPicture("") + "]}\n";
}

// Pairs a golden of the whole picture with two probes at the layer's edge, so that a shift of one
// pixel shows up as a plain number.
TEST_F(CompositingTest, LayersMatchTheirGoldens) {
    struct Case {
        std::string layer;
        const char* golden;
        // A pixel inside the layer's top-left (red) corner and one just outside the layer.
        int insideX, insideY, outsideX, outsideY;
    };
    const std::string common = std::string(kOver) + ", color: \"#ffffffff\"";
    // The probes follow from the layer rectangle, with rows counted from the top. At the input's
    // aspect the layer is 96 wide and starts at column 16, so column 15 is still background.
    // Anchored at half size it fills the lower 48 rows, so row 48 is inside and row 47 is not.
    const Case cases[] = {
        {common + ", scale: [1, 1], fitWidth: 1", "render_layer2d_fit", 0, 0, -1, -1},
        {common + ", scale: [1, 1], fitWidth: 0", "render_layer2d_aspect", 16, 0, 15, 0},
        {common + ", scale: [0.5, 0.5], anchor: [0.5, 0.5]", "render_layer2d_anchor", 16, 48, 16,
         47},
        // Additive, tinted, turned a quarter about the centre.
        {"srcRgbFactor: 1, dstRgbFactor: 1, srcAlphaFactor: 1, dstAlphaFactor: 0,"
         " color: \"#80ff80ff\", scale: [0.5, 0.5], rotation: 90",
         "render_layer2d_rotated", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        auto show = loadShowSource(layerShow(c.layer));
        renderNode(show, "merge")->draw();
        // The merge sets its own target while it draws. A null target means the window, and
        // leaving the merge's target set would send later drawing into it.
        EXPECT_EQ(show.drawing->target.get(), nullptr) << "the previous one again";
        const Picture picture = pictureOf(renderNode(show, "target"));
        ASSERT_EQ(picture.width, 128);
        ASSERT_EQ(picture.height, 96);
        // A negative coordinate means no probe. The fitted layer has no outside, and the additive
        // one mixes its tint with the grey behind it, so the golden judges that case alone.
        if (c.insideX >= 0) {
            EXPECT_EQ(pixelAt(picture, c.insideX, c.insideY),
                      (std::array<int, 4>{255, 32, 32, 255}));
        }
        if (c.outsideX >= 0) {
            EXPECT_EQ(pixelAt(picture, c.outsideX, c.outsideY),
                      (std::array<int, 4>{48, 48, 48, 255}));
        }
        expectMatchesGolden(picture, c.golden, 1);
    }
}

TEST_F(CompositingTest, LayerDrawnWithoutATargetFillsTheWindow) {
    auto show = loadShowSource("nodes:\n  - {class: Layer2D, name: layer, " + std::string(kOver) +
                               ", color: \"#ffffffff\", scale: [1, 1], fitWidth: 1, children: [" +
                               flatPicture("", 4, 4, "#00ff00ff") + "]}\n");
    // Blue appears nowhere in the layer, so a pixel that it fails to cover shows up in the check
    // for flat green.
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The layer is drawn directly, without a merge to set a destination, and so it has to use the
    // window.
    renderNode(show, "layer")->draw();
    expectFlat(readPixels(kTestScreen, kTestScreen), {0, 255, 0, 255});
}

// Whatever draws into the window after an off-screen pass draws over the whole window: a layer
// over an effect (which draws into a small texture first), and a layer after a merge into a
// small target. Both left the small texture's viewport behind.
TEST_F(CompositingTest, DrawingIntoTheWindowAfterAnOffScreenPassFillsTheWindow) {
    const std::string green = "[" + flatPicture("", 16, 16, "#00ff00ff") + "]";
    const std::string layer = "{class: Layer2D, name: layer, " + std::string(kOver) +
                              ", color: \"#ffffffff\", scale: [1, 1], fitWidth: 1, children: ";
    struct Case {
        const char* what;
        std::string yaml;
        const char* before;  // drawn first, or empty
    };
    // The two cases leave the small viewport at different moments. The blur is the layer's own
    // input and runs inside the layer's draw, after drawing has begun, while the merge is finished
    // before the layer starts. Setting the viewport just once at the start of a draw would handle
    // the second case but not the first.
    const Case cases[] = {
        {"a layer over a blur",
         "nodes:\n  - " + layer +
             "[{class: fxPS2Blur, glowFactor: 1, texelCount: 16, children: " + green + "}]}\n",
         ""},
        {"a layer after a merge into a 16 x 16 target",
         "nodes:\n  - {class: RenderMerge, name: small, children: [{class: RenderTarget, mode: 1,"
         " width: 16, height: 16, clearFlags: 1, clearColor: \"#ff0000ff\"}]}\n  - " +
             layer + green + "}\n",
         "small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto show = loadShowSource(c.yaml);
        // gl.Clear acts on whatever framebuffer is bound, so the destination is put back first, in
        // case loading the show has left another one bound.
        show.drawing->target.restore(show.graph->context);
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (*c.before) renderNode(show, c.before)->draw();
        renderNode(show, "layer")->draw();
        // The last two values are the viewport's width and height. Left at 16 x 16 they would
        // confine the layer to a corner; checking them apart from the colour tells that failure
        // from a wrong picture.
        GLint viewport[4] = {};
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], kTestScreen);
        EXPECT_EQ(viewport[3], kTestScreen);
        expectFlat(readPixels(kTestScreen, kTestScreen), {0, 255, 0, 255}, 1);
    }
}

// A layer needs exactly one input and it must be a render operator. The lists break that rule in
// turn: none, a bitmap operator, and two valid pictures, where the layer draws neither instead of
// choosing one.
TEST_F(CompositingTest, LayerWithoutOneRenderInputDrawsNothing) {
    for (const std::string& children :
         std::vector<std::string>{"[]", "[{class: Canvas, width: 4, height: 4}]",
                                  "[" + flatPicture("", 4, 4, "#ffffffff") + ", " +
                                      flatPicture("", 4, 4, "#ffffffff") + "]"}) {
        SCOPED_TRACE(children);
        auto show =
            loadShowSource("nodes:\n  - {class: Layer2D, name: layer, " + std::string(kOver) +
                           ", color: \"#ffffffff\", scale: [1, 1],"
                           " fitWidth: 1, children: " +
                           children + "}\n");
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        renderNode(show, "layer")->draw();
        expectFlat(readPixels(kTestScreen, kTestScreen), {0, 0, 255, 255});
    }
}

// [SECTION] RenderMerge

TEST_F(CompositingTest, MergeWithoutATargetFirstProcessesItsInputsAndDrawsNothing) {
    const std::string layer = "{class: Layer2D, " + std::string(kOver) +
                              ", color: \"#ffffffff\", scale: [1, 1], fitWidth: 1, children: [" +
                              flatPicture("", 4, 4, "#00ff00ff") + "]}";
    // The matrix keeps red and alpha and drops the rest. A mixer renders into a texture of its
    // own, so it can be processed even where the merge has no destination.
    const std::string mixer =
        "{class: ChannelMixer, name: mixer, mulR: [1, 0, 0, 0], mulG: [0, 0, 0, 0], "
        "mulB: [0, 0, 0, 0], mulA: [0, 0, 0, 1], children: [" +
        flatPicture("", 4, 4, "#ffffffff") + "]}";
    const std::string target =
        "{class: RenderTarget, mode: 0, clearFlags: 1, clearColor: \"#ff0000ff\"}";
    // In the first list the leading input is not a target, so the green layer must stay out of the
    // window. In the second a window target stands alone, and the expected blue shows that its red
    // clear is not made either.
    for (const std::string& children :
         {"[" + mixer + ", " + layer + "]", "[" + target + "]", std::string("[]")}) {
        SCOPED_TRACE(children);
        auto show = loadShowSource(
            "nodes:\n  - {class: RenderMerge, name: merge, children: " + children + "}\n");
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        RenderOperator* merge = renderNode(show, "merge");
        merge->draw();
        EXPECT_EQ(merge->texture(), 0u);
        const Picture screen = readPixels(kTestScreen, kTestScreen);
        expectFlat(screen, {0, 0, 255, 255});
        // The lower-case word occurs only in the mixer's node name, which picks out the first
        // list; the others have no such node to look up.
        if (children.find("mixer") != std::string::npos) {
            EXPECT_NE(renderNode(show, "mixer")->texture(), 0u) << "processed all the same";
            expectMatchesGolden(screen, "render_merge_no_target", 0);
        }
    }
}

// A texture target whose size GL cannot make has no destination: neither its clear nor the
// merge's layer may land in the window that happens to be bound.
TEST_F(CompositingTest, MergeIntoATargetWithoutATextureDrawsNothing) {
    // Three sizes that give no texture: a zero side, a negative side and one that is too large.
    for (const char* size :
         {"width: 0, height: 16", "width: 16, height: -3", "width: 9000, height: 16"}) {
        SCOPED_TRACE(size);
        auto show = loadShowSource(
            "nodes:\n  - {class: RenderMerge, name: merge, children: [{class: RenderTarget, "
            "mode: 1, " +
            std::string(size) + ", clearFlags: 3, clearColor: \"#ff0000ff\"}, {class: Layer2D, " +
            kOver + ", color: \"#ffffffff\", scale: [1, 1], fitWidth: 1, children: [" +
            flatPicture("", 4, 4, "#00ff00ff") + "]}]}\n");
        show.drawing->target.restore(show.graph->context);
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        RenderOperator* merge = renderNode(show, "merge");
        // A null destination also means the window, so the merge has to tell a target that failed
        // from one that is the window. Mixing them up would show the red clear or the green layer
        // over the blue.
        merge->draw();
        EXPECT_EQ(merge->texture(), 0u);
        expectFlat(readPixels(kTestScreen, kTestScreen), {0, 0, 255, 255});
    }
}

// The inner merge is drawn in the middle of the outer one's work, when the outer layer asks for
// its texture. It switches to its own 64 x 64 target and must hand the window back, or the outer
// layer would land in the inner target.
TEST_F(CompositingTest, MergeReadAsATextureDrawsItselfAndRestoresTheDestination) {
    // The window shows, at half size, a layer of a merge that draws into a texture target.
    const std::string layer = std::string("class: Layer2D, ") + kOver + ", color: \"#ffffffff\"";
    const std::string inner =
        "{class: RenderMerge, name: inner, children: ["
        "{class: RenderTarget, mode: 1, width: 64, height: 64, clearFlags: 3,"
        " clearColor: \"#00ff00ff\"}, {" +
        layer + ", scale: [0.5, 1], fitWidth: 1, children: [" + structuredPicture("") + "]}]}";
    // The outer layer covers 0.25 to 0.75 of the window. The structured picture takes the middle
    // half of that, 0.375 to 0.625, so the inner target's green stays visible in a strip on either
    // side.
    auto show = loadShowSource(
        "nodes:\n"
        "  - class: RenderMerge\n"
        "    name: outer\n"
        "    children:\n"
        "      - {class: RenderTarget, mode: 0, clearFlags: 3, clearColor: \"#202040ff\"}\n"
        "      - {" +
        layer + ", scale: [0.5, 0.5], fitWidth: 1, children: [" + inner + "]}\n");
    renderNode(show, "outer")->draw();
    EXPECT_EQ(show.drawing->target.get(), nullptr);
    // Starts at -1 so that a query that writes nothing is not mistaken for framebuffer 0, the
    // window.
    GLint bound = -1;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    const Picture screen = readPixels(kTestScreen, kTestScreen);
    EXPECT_EQ(pixelAt(screen, 2, 2), (std::array<int, 4>{32, 32, 64, 255}));
    EXPECT_EQ(pixelAt(screen, 33, 64), (std::array<int, 4>{0, 255, 0, 255})) << "inner target";
    expectMatchesGolden(screen, "render_merge_nested", 1);
}

// [SECTION] RenderTextureFIFO and RenderExtractTextureFIFO

// A FIFO of the given length over an 8 x 8 target, read by extractors with the given delays.
TestShow fifoShow(int length, std::initializer_list<int> delays) {
    // Nodes and links grow as two texts because the link section has to follow the whole node
    // list. Extractors are named extract0, extract1 and so on in the order of the delays, and
    // cross links let them all read one FIFO.
    std::string yaml =
        "nodes:\n"
        "  - {class: RenderTarget, name: source, mode: 1, width: 8, height: 8, clearFlags: 1}\n"
        "  - {class: RenderTextureFIFO, name: fifo, length: " +
        std::to_string(length) + "}\n";
    std::string links = "crossLinks:\n  - {consumer: fifo, producer: source, position: 0}\n";
    int i = 0;
    for (int delay : delays) {
        const std::string name = "extract" + std::to_string(i++);
        yaml += "  - {class: RenderExtractTextureFIFO, name: " + name +
                ", delay: " + std::to_string(delay) + "}\n";
        links += "  - {consumer: " + name + ", producer: fifo, position: 0}\n";
    }
    return loadShowSource(yaml + links);
}

// Clears the source with a colour (a frame) and ends it, which dirties the FIFO.
void showFrame(const TestShow& show, uint32_t abgr) {
    // The colour has to be set before the fill, which clears the target with the colour it finds.
    static_cast<RenderTarget*>(show.node("source"))->clearColor().setComponents(abgr);
    fillTarget(show.node("source"));
}

std::array<int, 4> rgbaOf(uint32_t abgr) {
    // A shift binds tighter than the mask, so each channel is moved down first and then cut to 8
    // bits: 0xff0000ff gives {255, 0, 0, 255}. Alpha needs no mask, as nothing lies above it.
    return {int(abgr & 0xff), int(abgr >> 8 & 0xff), int(abgr >> 16 & 0xff), int(abgr >> 24)};
}

// The FIFO is a ring: a new frame goes into the slot after the newest one, and a delay counts back
// from there. Delays beyond the oldest frame or below zero take the nearest valid one.
TEST_F(CompositingTest, FifoDelaysFramesAndClampsTheDelay) {
    // Delays 0, 1, 2, 10 (as 2) and -4 (as 0) on a FIFO of three frames.
    auto show = fifoShow(3, {0, 1, 2, 10, -4});
    auto* fifo = static_cast<RenderTextureFIFO*>(show.node("fifo"));
    const uint32_t colors[] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu, 0xff808080u};
    // The precalculation already made one (empty) frame: the source had no picture then.
    const int expectedNewest[] = {2, 0, 1, 2, 0};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        showFrame(show, colors[frame]);
        // Five extractors read the FIFO in one frame, yet it may advance by one slot only. The
        // first read brings it up to date and the others must find it clean.
        for (int i = 0; i < 5; ++i) renderNode(show, "extract" + std::to_string(i))->process();
        EXPECT_EQ(fifo->frameCount(), 3);
        EXPECT_EQ(fifo->newest(), expectedNewest[frame]);
        EXPECT_EQ(fifo->renderTexture(), fifo->frame(fifo->newest()));
        const int delays[] = {0, 1, 2, 2, 0};
        for (int i = 0; i < 5; ++i) {
            // Frame 4 at delay 2 shows colors[2], blue: the newest slot is 0, and two back round
            // the ring is slot 1, written at frame 2. Frame 1 at delay 2 gives -1, a time before
            // the first frame, so the result must be transparent black.
            const int shown = frame - delays[i];
            // Frames not yet written are cleared, not left with a pooled texture's old picture.
            const std::array<int, 4> expected =
                shown >= 0 ? rgbaOf(colors[shown]) : std::array<int, 4>{0, 0, 0, 0};
            expectFlat(pictureOf(renderNode(show, "extract" + std::to_string(i))), expected);
        }
    }
}

// A FIFO whose input has no picture (a target of a size GL cannot make) still moves on every
// frame, keeping time with the pictures it should have had, and what it keeps is empty.
TEST_F(CompositingTest, FifoAdvancesEvenWhenItsInputHasNoPicture) {
    // The source is not filled in this test, so it never gets a picture, and its red clear colour
    // must not turn up in the frames.
    auto show = loadShowSource(
        "nodes:\n"
        "  - {class: RenderTarget, name: source, mode: 1, width: 8, height: 8, clearFlags: 1,"
        " clearColor: \"#ff0000ff\"}\n"
        "  - {class: RenderTextureFIFO, name: fifo, length: 3}\n"
        "crossLinks:\n  - {consumer: fifo, producer: source, position: 0}\n");
    auto* fifo = static_cast<RenderTextureFIFO*>(show.node("fifo"));
    EXPECT_EQ(fifo->newest(), 1) << "the precalculation made a frame";
    const int expectedNewest[] = {2, 0, 1};
    for (int frame = 0; frame < 3; ++frame) {
        // Marks the FIFO dirty by hand, as the end of a source frame does elsewhere. Without it
        // process() would have nothing to do and the index would stay where it is.
        fifo->invalidate();
        fifo->process();
        EXPECT_EQ(fifo->newest(), expectedNewest[frame]) << "frame " << frame;
        expectFlat(pictureOf(fifo), {0, 0, 0, 0});
    }
}

TEST_F(CompositingTest, FifoLengthsAreKeptInRange) {
    struct Case {
        int length, frames;
    };
    // Lengths below 1 become 1 and a huge one becomes the maximum, so a stream can ask neither for
    // an empty ring nor for an unbounded number of textures.
    for (Case c : {Case{1, 1}, Case{0, 1}, Case{-5, 1}, Case{1000000, kMaxTextureFifoLength}}) {
        SCOPED_TRACE(c.length);
        // The delay of 7 tells the two outcomes apart: with a single frame it clamps to 0 and
        // shows the newest picture, while in the longest FIFO it reaches back to a frame not yet
        // written.
        auto show = fifoShow(c.length, {7});
        auto* fifo = static_cast<RenderTextureFIFO*>(show.node("fifo"));
        for (int frame = 0; frame < 2; ++frame) {
            // Adding 1 to 0xff0000ff carries into green and gives 0xff000100, which is {0, 1, 0,
            // 255}. The second frame therefore differs clearly from the first, pure red.
            showFrame(show, 0xff0000ffu + frame);
            renderNode(show, "extract0")->process();
        }
        EXPECT_EQ(fifo->frameCount(), c.frames);
        expectFlat(pictureOf(renderNode(show, "extract0")),
                   c.frames == 1 ? rgbaOf(0xff0000ffu + 1) : std::array<int, 4>{0, 0, 0, 0});
    }
}

TEST_F(CompositingTest, FifoGivesItsFramesBackWhenLengthOrSizeChange) {
    auto show = fifoShow(3, {0});
    auto* fifo = static_cast<RenderTextureFIFO*>(show.node("fifo"));
    showFrame(show, 0xff0000ffu);
    fifo->process();
    // These pointers outlive the FIFO's use of the textures. That works because a texture given
    // back stays in the pool for a while instead of being deleted at once.
    const std::vector<RenderTexture*> old = {fifo->frame(0), fifo->frame(1), fifo->frame(2)};

    // Parameter 0 is the length. The change takes effect when the FIFO is next processed, after
    // the new source frame.
    intParameter(fifo, 0).setValue(2);
    showFrame(show, 0xff00ff00u);
    fifo->process();
    EXPECT_EQ(fifo->frameCount(), 2);
    // The count is still 4 although the FIFO now has two frames: the third is idle in the pool, no
    // longer held. That two of the old textures are held shows that the shorter FIFO took no new
    // ones.
    EXPECT_EQ(show.drawing->textures.textureCount(), 4) << "the source's and three frames";
    int held = 0;
    for (RenderTexture* t : old) held += t->isHeld() ? 1 : 0;
    EXPECT_EQ(held, 2);

    auto* source = static_cast<RenderTarget*>(show.node("source"));
    // A new width makes the old 8 x 8 frames useless at any length, so the FIFO must give them all
    // back and take 16 x 8 ones.
    source->widthParameter().setValue(16);
    showFrame(show, 0xffff0000u);
    fifo->process();
    EXPECT_EQ(fifo->frame(0)->size(), (Vec2i{16, 8}));
    for (RenderTexture* t : old) EXPECT_FALSE(t->isHeld());
    expectFlat(pictureOf(fifo), {0, 0, 255, 255});
}

// Covers no input, a render input that is not a FIFO, and a FIFO that has no input of its own and
// thus no frame to lend.
TEST_F(CompositingTest, ExtractorWithoutAFifoHasNoPicture) {
    for (const char* children : {"[]", "[{class: RenderTarget, mode: 1, width: 4, height: 4}]",
                                 "[{class: RenderTextureFIFO, length: 2}]"}) {
        SCOPED_TRACE(children);
        auto show = loadShowSource(
            "nodes:\n  - {class: RenderExtractTextureFIFO, name: extract, delay: 1, children: " +
            std::string(children) + "}\n");
        RenderOperator* extract = renderNode(show, "extract");
        extract->process();
        EXPECT_EQ(extract->texture(), 0u);
        extract->draw();
    }
}

}  // namespace
}  // namespace qf
