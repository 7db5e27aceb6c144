// Off-screen targets, the texture pool and the current-target record, on a headless context.

#include <gtest/gtest.h>

#include <vector>

#include "core/demo_context.h"
#include "platform/gl_api.h"
#include "platform/gl_extensions.h"
#include "render/drawing_context.h"
#include "render/render_target.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using testing::GlTest;
using testing::kTestScreen;
using testing::loadShowSource;
using testing::readPixels;
using testing::readTexture;

// A target of the given mode, size, samples, clear flags and colour, alone in a show.
std::string targetSource(int mode, int size, int samples, int clearFlags, const char* color) {
    return "nodes:\n  - {class: RenderTarget, name: target, mode: " + std::to_string(mode) +
           ", width: " + std::to_string(size) + ", height: " + std::to_string(size) +
           ", samples: " + std::to_string(samples) +
           ", linearFilter: 1, clearFlags: " + std::to_string(clearFlags) + ", clearColor: \"" +
           color + "\"}\n";
}

void expectPixel(const testing::Picture& p, int x, int y, std::array<int, 4> rgba) {
    const uint8_t* px = p.at(x, y);
    EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), rgba) << "at " << x << "," << y;
}

using RenderTexturePoolTest = GlTest;

TEST_F(RenderTexturePoolTest, SharesTexturesOfEqualSizeOnlyWhenFree) {
    RenderTexturePool pool;
    PooledTexture a = pool.acquire({64, 32}, false);
    PooledTexture b = pool.acquire({64, 32}, false);
    EXPECT_NE(a.get(), b.get()) << "both are held: two textures";
    PooledTexture other = pool.acquire({32, 64}, false);
    EXPECT_NE(other.get(), a.get());
    RenderTexture* released = a.get();
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_FALSE(released->isHeld());
    // A holder that needs depth never gets the free one without: a new texture instead.
    PooledTexture withDepth = pool.acquire({64, 32}, true);
    EXPECT_NE(withDepth.get(), released);
    EXPECT_TRUE(withDepth->hasDepth());
    EXPECT_EQ(pool.textureCount(), 4);
    // The free one comes back for a holder that needs none, and one with depth stays for its
    // kind.
    PooledTexture c = pool.acquire({64, 32}, false);
    EXPECT_EQ(c.get(), released);
    EXPECT_TRUE(c->isHeld());
    RenderTexture* depthTexture = withDepth.get();
    withDepth.reset();
    PooledTexture d = pool.acquire({64, 32}, false);
    EXPECT_NE(d.get(), depthTexture);
    EXPECT_FALSE(d->hasDepth());
    EXPECT_EQ(pool.acquire({64, 32}, true).get(), depthTexture);
}

// A handle gives its texture back however it goes: reset, destroyed, assigned over or moved
// from; a moved handle carries the holding with it.
TEST_F(RenderTexturePoolTest, HandlesGiveTheirTextureBackWhenTheyGo) {
    RenderTexturePool pool;
    PooledTexture first = pool.acquire({8, 8}, false);
    RenderTexture* texture = first.get();
    PooledTexture moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.get(), texture);
    EXPECT_TRUE(texture->isHeld());
    {
        const PooledTexture scoped = std::move(moved);
        EXPECT_TRUE(texture->isHeld());
    }
    EXPECT_FALSE(texture->isHeld()) << "destroyed";
    PooledTexture assigned = pool.acquire({8, 8}, false);
    EXPECT_EQ(assigned.get(), texture);
    assigned = pool.acquire({4, 4}, false);
    EXPECT_FALSE(texture->isHeld()) << "assigned another";
    EXPECT_EQ(pool.bytes(), (8 * 8 + 4 * 4) * 4);
    assigned.reset();
    for (int frame = 0; frame < RenderTexturePool::kIdleFrames; ++frame) pool.endFrame();
    EXPECT_EQ(pool.textureCount(), 0);
    EXPECT_EQ(pool.bytes(), 0);
}

// A size that changes every frame (an animated resize) must not leave a texture behind per
// frame: what nobody holds for a few frames goes, what is held or taken again stays.
TEST_F(RenderTexturePoolTest, TexturesNobodyHoldsForAFewFramesAreDeleted) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - class: fxResize\n"
        "    name: resize\n"
        "    width: {keys: [[0, 8], [100, 108]]}\n"
        "    height: 8\n"
        "    children:\n"
        "      - {class: RenderTarget, mode: 1, width: 8, height: 8, clearFlags: 1}\n");
    RenderTexturePool& pool = show.drawing->textures;
    PooledTexture kept = pool.acquire({4, 4}, false);  // held throughout
    for (int frame = 0; frame < 100; ++frame) {
        show.graph->context.setTime(static_cast<float>(frame));
        show.node("resize")->process();
        // A pass's temporary: given back and taken again every frame.
        pool.acquire({2, 2}, false).reset();
        pool.endFrame();
        ASSERT_LE(pool.textureCount(), 3 + RenderTexturePool::kIdleFrames) << "frame " << frame;
    }
    EXPECT_TRUE(kept->isHeld());
    bool temporaryKept = false;
    for (int32_t i = 0; i < pool.textureCount(); ++i)
        temporaryKept |= pool.texture(i).size() == Vec2i{2, 2};
    EXPECT_TRUE(temporaryKept) << "a texture taken again every frame is not deleted";
}

TEST_F(RenderTexturePoolTest, SetMultisampleRemakesObjectsOnlyOnChange) {
    RenderTexture texture({16, 16}, true);
    RenderTexture* t = &texture;
    t->setMultisample(0, true);  // the values it already has
    const GLuint before = t->colorTexture();
    t->setMultisample(0, true);
    EXPECT_EQ(t->colorTexture(), before);
    t->setMultisample(2, true);
    EXPECT_EQ(t->samples(), 2);
    EXPECT_TRUE(gl.IsTexture(t->colorTexture()));
}

// A multisampled target's depth is copied out when it is read, possibly while another target
// is being drawn: it must hold the last resolved depth, each time, and leave that drawing's
// bindings as they were.
TEST_F(RenderTexturePoolTest, MultisampledDepthReadsAsOfTheLastResolve) {
    DrawingContext drawing;
    DemoContext show;
    show.attachDrawing(&drawing);
    RenderTexture texture({16, 16}, true), otherTexture({8, 8}, true);
    RenderTexture *t = &texture, *other = &otherTexture;
    t->setMultisample(2, true);
    for (double depth : {0.25, 0.75}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        t->bind();
        gl.ClearDepth(depth);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        t->resolve(show);
        other->bind();
        GLint drawBefore = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawBefore);
        const GLuint texture = t->depthTexture();
        GLint drawAfter = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawAfter);
        EXPECT_EQ(drawAfter, drawBefore);
        std::vector<float> values(16 * 16);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
        EXPECT_NEAR(values.front(), depth, 1e-5);
        EXPECT_NEAR(values.back(), depth, 1e-5);
    }
    gl.ClearDepth(1.0);
}

TEST_F(RenderTexturePoolTest, BindRemakesLostObjects) {
    RenderTexture texture({16, 16}, false);
    RenderTexture* t = &texture;
    GLuint framebuffer = t->framebuffer();
    gl.DeleteFramebuffersEXT(1, &framebuffer);
    t->bind();
    EXPECT_TRUE(gl.IsFramebufferEXT(t->framebuffer()));
    GLint viewport[4];
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 16);
}

using RenderTargetTest = GlTest;

TEST_F(RenderTargetTest, ClearsItsTextureWithEveryMultisampleSetting) {
    struct Case {
        int support;  // multisampleTargetSupport
        int samples;
    };
    for (Case c : {Case{1, 0}, Case{1, 4}, Case{0, 4}}) {
        SCOPED_TRACE("support " + std::to_string(c.support) + ", samples " +
                     std::to_string(c.samples));
        multisampleTargetSupport = c.support;
        auto show = loadShowSource(targetSource(1, 32, c.samples, 3, "#ff804020"));
        auto* target = static_cast<RenderTarget*>(show.node("target"));
        target->draw();
        EXPECT_EQ(show.drawing->target.get(), target);
        EXPECT_EQ(show.drawing->target.currentSize(), (Vec2i{32, 32}));
        // Ending it resolves the samples into the texture.
        show.drawing->target.set(nullptr);
        const auto picture = readTexture(target->texture());
        ASSERT_EQ(picture.width, 32);
        expectPixel(picture, 0, 0, {255, 128, 64, 32});
        expectPixel(picture, 31, 31, {255, 128, 64, 32});
    }
    multisampleTargetSupport = -1;
    settleMultisampleTargetSupport();
    EXPECT_EQ(multisampleTargetSupport, 1) << "llvmpipe offers multisampled targets";
}

// Resolving turns multisampling off for its copy only: a multisampled window drawn afterwards
// is still smoothed, for the rest of the run.
TEST_F(RenderTargetTest, ResolvingLeavesMultisamplingOn) {
    auto show = loadShowSource(targetSource(1, 32, 4, 3, "#ff804020"));
    auto* target = static_cast<RenderTarget*>(show.node("target"));
    gl.Enable(GL_MULTISAMPLE);
    for (int frame = 0; frame < 2; ++frame) {
        target->draw();
        show.drawing->target.set(nullptr);  // resolves
        EXPECT_TRUE(gl.IsEnabled(GL_MULTISAMPLE)) << "frame " << frame;
    }
}

TEST_F(RenderTargetTest, WindowTargetClearsTheScreenWithItsViewport) {
    auto show = loadShowSource(targetSource(0, 32, 0, 1, "#00ff00ff"));
    auto* target = static_cast<RenderTarget*>(show.node("target"));
    gl.Viewport(0, 0, 5, 5);
    target->draw();
    GLint viewport[4];
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kTestScreen);
    EXPECT_EQ(show.drawing->textures.textureCount(), 0) << "the window needs no texture";
    EXPECT_EQ(target->targetSize(), (Vec2i{kTestScreen, kTestScreen}));
    expectPixel(readPixels(kTestScreen, kTestScreen), 7, 90, {0, 255, 0, 255});
}

TEST_F(RenderTargetTest, NoClearFlagsClearsNothingButStillBinds) {
    auto show = loadShowSource(targetSource(0, 32, 0, 0, "#00ff00ff"));
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    static_cast<RenderTarget*>(show.node("target"))->draw();
    expectPixel(readPixels(kTestScreen, kTestScreen), 3, 3, {0, 0, 255, 255});
}

// Whatever draws into the window after an off-screen pass must cover the whole drawing area,
// not the last texture's corner.
TEST_F(RenderTargetTest, RestoreWithoutTargetBindsTheWindowOverTheWholeScreen) {
    RenderTexture texture({16, 16}, false);
    texture.bind();
    DemoContext show;
    show.setScreenSize(kTestScreen, kTestScreen);
    CurrentRenderTarget().restore(show);
    GLint bound = -1, viewport[4];
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(viewport[2], kTestScreen);
    EXPECT_EQ(viewport[3], kTestScreen);
}

TEST_F(RenderTargetTest, EndingATargetDirtiesItsReaders) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - {class: RenderTarget, name: target, mode: 1, width: 8, height: 8, clearFlags: 1}\n");
    auto* target = static_cast<RenderTarget*>(show.node("target"));
    target->draw();
    const int32_t revision = target->getRevision();
    show.drawing->target.set(nullptr);
    EXPECT_EQ(target->getRevision(), revision + 1);
    EXPECT_TRUE(target->isDirty());
    EXPECT_NE(target->texture(), 0u) << "it still holds its picture";
}

TEST_F(RenderTargetTest, OddModesAndSizesNeverCrash) {
    // Mode 2 never acquires; a zero size cannot be made. Both still become current.
    for (const char* source :
         {"nodes:\n  - {class: RenderTarget, name: target, mode: 2, clearFlags: 3}\n",
          "nodes:\n  - {class: RenderTarget, name: target, mode: 1, width: 0, height: 9, "
          "clearFlags: 3}\n"}) {
        auto show = loadShowSource(source);
        auto* target = static_cast<RenderTarget*>(show.node("target"));
        target->draw();
        EXPECT_EQ(target->texture(), 0u);
        EXPECT_EQ(target->targetSize(), (Vec2i{0, 0}));
        show.drawing->target.set(nullptr);
    }
}

TEST_F(RenderTargetTest, OutputSizeFollowsTheFirstInputOrTheNominalSize) {
    auto show = loadShowSource(
        "nodes:\n"
        "  - class: RenderTarget\n"
        "    name: outer\n"
        "    children:\n"
        "      - {class: RenderTarget, name: inner, width: 64, height: 16}\n");
    auto* inner = static_cast<RenderTarget*>(show.node("inner"));
    // The nominal size comes from the parameters once processed (512 x 512 before).
    EXPECT_EQ(inner->outputSize(), (Vec2i{512, 512}));
    inner->process();
    EXPECT_EQ(inner->outputSize(), (Vec2i{64, 16}));
    EXPECT_EQ(static_cast<RenderTarget*>(show.node("outer"))->outputSize(), (Vec2i{64, 16}));
}

}  // namespace
}  // namespace qf
