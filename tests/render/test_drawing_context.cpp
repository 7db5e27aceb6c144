// The drawing context a show draws with: what a graph holds goes back to it when the graph
// goes, and its programs are shared by the show's operators and go with it.

#include <gtest/gtest.h>

#include "render/render_fixtures.h"
#include "render/render_texture_fifo.h"

namespace qf {
namespace {

using namespace testing;

using DrawingContextTest = GlTest;

// Every class that holds pooled textures, each named after itself: a target, the effects (the
// blur with its temporary), a FIFO and its reader, a merge into a second target.
std::string everyTextureHolder() {
    // Cross links let one target feed the depth of field, the blur and the FIFO, and let two
    // extractors read the same FIFO. The effects under the ChannelMixer are nested, so processing
    // the mixer pulls a picture through all of them.
    return "nodes:\n"
           "  - {class: RenderTarget, name: target, mode: 1, width: 16, height: 16, samples: 2,"
           " clearFlags: 3, clearColor: \"#ff0000ff\"}\n"
           "  - class: DepthOfField\n"
           "    name: DepthOfField\n"
           "    children:\n"
           "      - {class: fxPS2Blur, name: fxPS2Blur, glowFactor: 1, texelCount: 16}\n"
           "  - {class: RenderTextureFIFO, name: RenderTextureFIFO, length: 3}\n"
           "  - {class: RenderExtractTextureFIFO, name: extract, delay: 1}\n"
           "  - class: ChannelMixer\n"
           "    name: ChannelMixer\n"
           "    children:\n"
           "      - class: fxDetectEdgesSobel\n"
           "        name: fxDetectEdgesSobel\n"
           "        children:\n"
           "          - class: RenderRadialBlur\n"
           "            name: RenderRadialBlur\n"
           "            children:\n"
           "              - class: fxResize\n"
           "                name: fxResize\n"
           "                width: 8\n"
           "                height: 8\n"
           "                children: [" +
           flatPicture("picture", 4, 4, "#20c040ff") +
           "]\n"
           "  - class: RenderMerge\n"
           "    name: merge\n"
           "    children:\n"
           "      - {class: RenderTarget, name: merged, mode: 1, width: 8, height: 8,"
           " clearFlags: 1}\n"
           "      - {class: Layer2D, children: [{class: RenderExtractTextureFIFO, name: again}]}\n"
           "crossLinks:\n"
           "  - {consumer: DepthOfField, producer: target, position: 0}\n"
           "  - {consumer: fxPS2Blur, producer: target, position: 0}\n"
           "  - {consumer: RenderTextureFIFO, producer: target, position: 0}\n"
           "  - {consumer: extract, producer: RenderTextureFIFO, position: 0}\n"
           "  - {consumer: again, producer: RenderTextureFIFO, position: 0}\n";
}

// GL texture names alive in the test's context, pooled or not (BitmapToRender keeps its own).
int32_t texturesAlive() {
    int32_t alive = 0;
    // Name 0 is never a texture, so the scan starts at 1. It sees names below 4096 only, which is
    // enough as long as a test stays under that.
    for (GLuint name = 1; name < 4096; ++name) alive += gl.IsTexture(name) ? 1 : 0;
    return alive;
}

// A few frames of every holder, as a show draws them.
void drawFrames(const TestShow& show, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        // The target is filled first because the operators after it read its picture. Ending the
        // frame last lets the pool count how long its unused textures have been idle.
        fillTarget(show.node("target"));
        for (const char* name : {"DepthOfField", "RenderTextureFIFO", "extract", "ChannelMixer"})
            renderNode(show, name)->process();
        renderNode(show, "merge")->draw();
        show.drawing->endFrame();
    }
}

// Compares GL's own texture count before loading and after the graph has gone. The pool's count
// alone would miss textures kept outside it, such as the one BitmapToRender owns.
TEST_F(DrawingContextTest, AGraphThatGoesGivesBackEveryTextureItHeld) {
    const int32_t before = texturesAlive();
    auto show = loadShowSource(everyTextureHolder());
    drawFrames(show, 4);
    // The pool belongs to the drawing context, not to the graph, so this reference stays valid
    // after the graph is reset.
    const RenderTexturePool& pool = show.drawing->textures;
    for (const char* name : {"target", "DepthOfField", "fxResize", "RenderRadialBlur",
                             "fxDetectEdgesSobel", "ChannelMixer", "merged", "RenderTextureFIFO"}) {
        SCOPED_TRACE(name);
        RenderOperator* holder = renderNode(show, name);
        ASSERT_NE(holder->renderTexture(), nullptr);
        EXPECT_TRUE(holder->renderTexture()->isHeld());
    }
    // Loading leaves the newest slot at 1 and four frames move it on to 2, since (1 + 4) % 3 = 2.
    // A delay of 1 then reads slot 1.
    EXPECT_EQ(renderNode(show, "extract")->renderTexture(),
              static_cast<RenderTextureFIFO*>(show.node("RenderTextureFIFO"))->frame(1))
        << "the reader borrows the FIFO's frame";
    EXPECT_GE(pool.textureCount(), 10);
    // Shows that the scan does notice the graph's textures; without this, the equality at the end
    // could hold for a scan that sees nothing.
    EXPECT_GT(texturesAlive(), before);

    show.graph.reset();
    // Textures given back are merely idle at first. The pool deletes them after this many frames
    // without use, so checking right after the reset would be too early.
    for (int frame = 0; frame < RenderTexturePool::kIdleFrames; ++frame) show.drawing->endFrame();
    EXPECT_EQ(pool.textureCount(), 0);
    EXPECT_EQ(pool.bytes(), 0);
    EXPECT_EQ(texturesAlive(), before) << "no GL texture of the graph is left";
    EXPECT_EQ(show.drawing->target.get(), nullptr);
}

// Two blurs that differ in their glow factor alone share one program, which must be given the
// right uniforms again whenever the other blur has used it.
TEST_F(DrawingContextTest, ProgramsAreSharedByTheShowAndGoWithItsContext) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - {class: fxPS2Blur, name: a, glowFactor: 1, texelCount: 8, children: [" +
        flatPicture("", 4, 4, "#ffffffff") +
        "]}\n"
        "  - {class: fxPS2Blur, name: b, glowFactor: 0.5, texelCount: 8, children: [" +
        flatPicture("", 4, 4, "#ffffffff") + "]}\n");
    renderNode(show, "a")->process();
    renderNode(show, "b")->process();
    EXPECT_EQ(show.drawing->programs.size(), 1) << "one program for both blurs";
    // The GL name is copied while the context lives, because the slot it comes from goes away with
    // the context.
    const GLuint program = show.drawing->programs.slot("fxPS2Blur").program();
    EXPECT_STREQ(show.drawing->programs.ownerOf(program), "fxPS2Blur");
    EXPECT_NE(pixelAt(pictureOf(renderNode(show, "a")), 1, 1),
              pixelAt(pictureOf(renderNode(show, "b")), 1, 1))
        << "each blur its own uniforms";
    // The graph goes before the context, since its operators give what they hold back to it.
    show.graph.reset();
    show.drawing.reset();
    // GL keeps an error until it is read, so older ones are drained here and the check below sees
    // just the error of its own query.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    GLint deleteStatus = GL_FALSE;
    gl.GetProgramiv(program, GL_DELETE_STATUS, &deleteStatus);
    // A program merely marked for deletion is still a valid name and would answer the query
    // without an error. GL_INVALID_VALUE means that the name no longer exists.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_INVALID_VALUE)) << "the name is gone";
}

}  // namespace
}  // namespace qf
